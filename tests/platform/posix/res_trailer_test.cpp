// How a program carries its resources on this machine: the .res behind a
// trailer at the end of the program file, on plain files and real programs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/posix/res_trailer.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tools/resstamp/lib/res_writer.h"

namespace {

namespace fs = std::filesystem;
using platform::HMODULE;

// A module loaded for its resources and freed on every path out.
class Loaded {
public:
    explicit Loaded(const std::wstring& path)
        : module_(platform::LoadLibraryExW(path.c_str(), nullptr, platform::LOAD_LIBRARY_AS_DATAFILE)) {}
    Loaded(const Loaded&) = delete;
    Loaded& operator=(const Loaded&) = delete;
    ~Loaded() {
        if (module_ != nullptr) platform::FreeLibrary(module_);
    }
    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

class ResourcesTest : public testing_support::MachineTest {};

TEST_F(ResourcesTest, TrailerMustFitTheFile) {
    std::vector<std::byte> trailer(platform::posix::kTrailerSize);
    std::copy_n(reinterpret_cast<const std::byte*>(platform::posix::kTrailerMagic), 8, trailer.begin() + 8);
    trailer[0] = std::byte{10};
    const auto fits = platform::posix::FindResInTrailer(trailer, 26);
    ASSERT_TRUE(fits);
    EXPECT_EQ(fits->offset, 0u);
    EXPECT_EQ(fits->length, 10u);
    EXPECT_FALSE(platform::posix::FindResInTrailer(trailer, 25));
    trailer[15] = std::byte{2};
    EXPECT_FALSE(platform::posix::FindResInTrailer(trailer, 100));
}

// The build attaches resources to linked programs: a copy of this very test
// program carries them and keeps its program bytes and permissions.
TEST_F(ResourcesTest, ARealProgramCanBeStamped) {
    const std::wstring copy = L"C:\\Programs\\Copy.exe";
    const fs::path target = host(copy);
    fs::create_directories(target.parent_path());
    fs::copy_file("/proc/self/exe", target);
    const auto programSize = fs::file_size(target);
    const auto permissions = fs::status(target).permissions();
    ASSERT_TRUE(platform::posix::AttachResources(
        target, resbuilder::WriteRes(resbuilder::StringTable({{2001, L"Installer"}}, 0x0409))));
    EXPECT_EQ(fs::status(target).permissions(), permissions);

    Loaded module(copy);
    EXPECT_EQ(platform::LoadStringText(module.get(), 2001), L"Installer");
    ASSERT_TRUE(platform::posix::StripResources(target));
    EXPECT_EQ(fs::file_size(target), programSize);
}

}  // namespace
