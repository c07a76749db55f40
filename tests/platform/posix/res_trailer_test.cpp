// How a program carries its resources on this machine: the .res behind a
// trailer at the end of the program file, on plain files and real programs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "platform/posix/res_trailer.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "tests/support/bytes.h"
#include "tests/support/loaded_module.h"
#include "tests/support/machine_fixture.h"
#include "tools/resstamp/lib/res_writer.h"

namespace {

namespace fs = std::filesystem;
using platform::HMODULE;

using Loaded = testing_support::LoadedModule;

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

// The resources live apart from the program's own bytes: a module loaded
// before a new stamp keeps what it read, and stripping gives back the
// program exactly.
TEST_F(ResourcesTest, RestampingLeavesALoadedModuleIntact) {
    using testing_support::BytesOf;
    const auto text = [](std::span<const std::byte> bytes) {
        return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    const std::wstring program = L"C:\\Programs\\Sample.exe";
    writeFile(program, "PROGRAM BYTES");
    ASSERT_TRUE(attachResources(program, resbuilder::WriteRes({{platform::RT_RCDATA, 1, 0, BytesOf("old")}})));
    Loaded before(program);
    const platform::HRSRC old = platform::FindResourceExW(before.get(), platform::RT_RCDATA, 1, 0);
    ASSERT_NE(old, nullptr);

    ASSERT_TRUE(attachResources(program, resbuilder::WriteRes({{platform::RT_RCDATA, 1, 0, BytesOf("new and longer")}})));
    EXPECT_EQ(text(platform::ResourceBytes(before.get(), old)), "old");
    Loaded after(program);
    EXPECT_EQ(text(platform::ResourceBytes(after.get(), platform::FindResourceExW(after.get(), platform::RT_RCDATA, 1, 0))),
              "new and longer");
    EXPECT_EQ(readFile(program).substr(0, 13), "PROGRAM BYTES");

    ASSERT_TRUE(stripResources(program));
    EXPECT_EQ(readFile(program), "PROGRAM BYTES");
    ASSERT_TRUE(stripResources(program));
    EXPECT_EQ(readFile(program), "PROGRAM BYTES");
}

}  // namespace
