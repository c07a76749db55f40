// Every test gets a machine of its own in a fresh temporary directory, so
// tests are independent and can run in parallel.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace testing_support {

// Creates a new empty machine directory, points the layer (and child
// processes, through INSTALLER_MACHINE) at it, and removes it afterwards.
class MachineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    const std::filesystem::path& machineDirectory() const { return machineDirectory_; }
    // Host path of a Windows path on this machine.
    std::filesystem::path host(const std::wstring& windowsPath) const;
    // Writes a file with the given bytes at a Windows path, creating folders.
    void writeFile(const std::wstring& windowsPath, const std::string& bytes) const;
    std::string readFile(const std::wstring& windowsPath) const;

private:
    std::filesystem::path machineDirectory_;
};

// The build directory (tests find built tools and programs there).
std::filesystem::path BuildDirectory();

}  // namespace testing_support
