#include "tests/support/machine_fixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/faults.h"
#include "platform/posix/hostpath.h"
#include "platform/posix/machine.h"

namespace testing_support {

namespace fs = std::filesystem;

void MachineTest::SetUp() {
    std::string pattern = (fs::temp_directory_path() / "carpentix-test-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    machineDirectory_ = fs::path(pattern) / "machine";
    ::setenv("INSTALLER_MACHINE", machineDirectory_.c_str(), 1);
    platform::posix::UseMachine(machineDirectory_);
    platform::posix::EnsureMachine();
    platform::faults::Clear();
}

void MachineTest::TearDown() {
    platform::faults::Clear();
    std::error_code ec;
    // The machine's Z: drive is a link to the host root: never follow it.
    fs::remove(machineDirectory_ / "drive_z", ec);
    fs::remove_all(machineDirectory_.parent_path(), ec);
}

fs::path MachineTest::host(const std::wstring& windowsPath) const {
    return platform::posix::ToHostPath(windowsPath).path;
}

void MachineTest::writeFile(const std::wstring& windowsPath, const std::string& bytes) const {
    const fs::path path = host(windowsPath);
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string MachineTest::readFile(const std::wstring& windowsPath) const {
    std::ifstream in(host(windowsPath), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path BuildDirectory() {
    const char* dir = std::getenv("CARPENTIX_BUILD_DIR");
    return dir != nullptr ? fs::path(dir) : fs::current_path();
}

}  // namespace testing_support
