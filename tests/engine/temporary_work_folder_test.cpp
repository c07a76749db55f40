// The run's temporary work folder: its name below the system's temporary
// folder, the user's temporary folders and random failures that stop the run, the
// folder the run creates for itself and never takes over, and its clean-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <regex>
#include <span>
#include <string>

#include "engine/temporary_work_folder.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "tests/support/dacl_text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

namespace fs = std::filesystem;
using engine::MakeTemporaryFolderName;
using engine::TemporaryWorkFolder;

// What every file and folder made inside the work folder receives.
constexpr const char* kFolderList = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
// The list a file made inside the work folder reports: its entries come by inheritance from
// kFolderList instead of being set on the file, as the check after CreateFileW below expects.
constexpr const char* kInheritedList = "D:AI(A;ID;FA;;;SY)(A;ID;FA;;;BA)";

// Writes each byte's own index, so the drawn bytes read 00 01 02 ... 0f in the expected name and
// any reordering or forced bit shows up in place.
bool CountingBytes(std::span<std::byte> buffer) {
    for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::byte>(i);
    return true;
}

// Every byte is 0xFF, so the name is all f except the digits that the version and variant bits
// force, 4 and b.
bool AllOnes(std::span<std::byte> buffer) {
    std::fill(buffer.begin(), buffer.end(), std::byte{0xFF});
    return true;
}

// Fails with a last error set, so the name builder must report that error with the generator's
// name and leave its output strings as they were.
bool FailingGenerator(std::span<std::byte>) {
    platform::SetLastError(platform::ERROR_GEN_FAILURE);
    return false;
}

// A folder path of exactly `length` characters, trailing backslash included,
// as the system reports the user's temporary folder.
std::string TemporaryFolderOfLength(std::size_t length) {
    // Starts from a 7-character root; a requested length of 8 or less leaves the loop unrun and
    // returns this root unchanged.
    std::string path = "C:\\Temp";
    // Stops when the path is one short of length, the missing character being the trailing
    // backslash. For 213, five components of 40 bring it from 7 to 207, then 5 e's make 212.
    while (path.size() + 1 < length) {
        const std::size_t room = length - 1 - path.size();
        // With more than 40 left, a backslash and 39 d's form a new component; otherwise the exact
        // remainder of e's is appended to the last component, so the total never overshoots.
        path += room > 40 ? "\\" + std::string(39, 'd') : std::string(room, 'e');
    }
    // No trailing backslash is returned, although the caller's length counts one.
    return path;
}

// "<Windows>\\Temp\\", where the work folder goes.
std::wstring SystemTemporaryFolder() {
    wchar_t buffer[platform::MAX_PATH] = {};
    // On failure the empty string makes every path comparison against it fail instead of stopping
    // the test.
    if (platform::SHGetFolderPathW(nullptr, platform::CSIDL_WINDOWS, nullptr, 0, buffer) != platform::S_OK) return {};
    // The trailing backslash lets a bare name be appended to give the work folder's full path.
    return std::wstring(buffer) + L"\\Temp\\";
}

class TemporaryWorkFolderTest : public testing_support::MachineTest {
protected:
    // Uses the default random source. EXPECT is used because an ASSERT cannot appear in a function
    // returning a value, so a failure returns an empty string and the calling test goes on.
    std::wstring Named() {
        std::wstring folder;
        std::wstring error;
        EXPECT_TRUE(MakeTemporaryFolderName(folder, error)) << platform::WideToUtf8(error);
        return folder;
    }

    // The path goes through the fixture's host() before std::filesystem looks at it.
    bool Exists(const std::wstring& path) const { return fs::exists(host(path)); }
};

TEST_F(TemporaryWorkFolderTest, TheNameIsAVersion4UuidInTheSystemsTemporaryFolder) {
    struct Case {
        engine::RandomBytes random;
        const wchar_t* name;
    };
    // The version nibble and the variant bits are set whatever was drawn.
    const Case cases[] = {
        {CountingBytes, L"quillon_{00010203-0405-4607-8809-0a0b0c0d0e0f}"},
        {AllOnes, L"quillon_{ffffffff-ffff-4fff-bfff-ffffffffffff}"},
    };
    for (const Case& c : cases) {
        std::wstring folder;
        std::wstring error;
        ASSERT_TRUE(MakeTemporaryFolderName(folder, error, c.random));
        // For CountingBytes, byte 6 (06) becomes 46 and byte 8 (08) becomes 88; for AllOnes they
        // become 4f and bf. Every other byte passes through as drawn.
        EXPECT_EQ(folder, SystemTemporaryFolder() + c.name);
    }

    // Two draws from the default source must differ, which a constant source would fail.
    const std::wstring first = Named();
    const std::wstring second = Named();
    EXPECT_NE(first, second);
    // Lowercase hex only, with the third group starting with 4 and the fourth with 8, 9, a or b.
    const std::wregex form(L"quillon_\\{[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\}");
    // The system temporary prefix is cut off, so the pattern has to match the whole name and
    // nothing more.
    EXPECT_TRUE(std::regex_match(first.substr(SystemTemporaryFolder().size()), form)) << platform::WideToUtf8(first);
}

TEST_F(TemporaryWorkFolderTest, ATemporaryFolderWithoutRoomForTheNameStopsTheRun) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    struct Case {
        std::string temp;
        const wchar_t* error;  // empty: the name is made
    };
    // 213 is the longest user temporary folder that still yields a name, and 214 the shortest
    // refused; 300 and the "none" setting fail with other codes.
    const Case cases[] = {
        {TemporaryFolderOfLength(213), L""},
        // Room for the name no longer: the run's files would land in the
        // temporary folder itself.
        {TemporaryFolderOfLength(214), L"00000000 (GetTempPath)"},
        {TemporaryFolderOfLength(246), L"00000000 (GetTempPath)"},
        {TemporaryFolderOfLength(247), L"00000000 (GetTempPath)"},
        // Too long for the system's buffer.
        {TemporaryFolderOfLength(300), L"0000007a (GetTempPath)"},
        {"none", L"000000cb (GetTempPath)"},
    };
    for (const Case& c : cases) {
        // Replaces the user's temporary folder setting for the next call; if it cannot be set, the
        // test ends.
        ASSERT_TRUE(setSetting("temp", c.temp));
        // A sentinel value, so a failed call can be seen to leave the output alone.
        std::wstring folder = L"earlier";
        std::wstring error;
        const bool named = MakeTemporaryFolderName(folder, error);
        // An empty expected error means the name must be made.
        EXPECT_EQ(named, *c.error == L'\0') << c.temp;
        if (named) {
            // rfind at position 0 is a prefix test: the name still lies in the system's temporary
            // folder, whatever the user's is.
            EXPECT_EQ(folder.rfind(SystemTemporaryFolder(), 0), 0u) << c.temp;
        } else {
            EXPECT_EQ(error, c.error) << c.temp;
            EXPECT_EQ(folder, L"earlier") << c.temp;
        }
    }
}

TEST_F(TemporaryWorkFolderTest, ARandomGeneratorFailureStopsTheRun) {
    std::wstring folder = L"earlier";
    std::wstring error;
    // The failure is reported as the error code with the generator function's name, and the output
    // keeps its earlier value.
    EXPECT_FALSE(MakeTemporaryFolderName(folder, error, FailingGenerator));
    EXPECT_EQ(error, L"0000001f (BCryptGenRandom)");
    EXPECT_EQ(folder, L"earlier");
}

TEST_F(TemporaryWorkFolderTest, TheRunCreatesItsFolderClosedToEveryoneButSystemAndAdministrators) {
    SKIP_UNDER_WINE("a file's DACL is made from its Unix permission bits: the DACL set is not kept and nothing is "
                    "inherited");
    TemporaryWorkFolder work(Named());
    std::wstring error;
    ASSERT_TRUE(work.Create(error)) << platform::WideToUtf8(error);
    // created() records that Create made the folder; the next test shows that without it the
    // clean-up leaves the folder alone.
    EXPECT_TRUE(work.created());
    EXPECT_TRUE(fs::is_directory(host(work.folder())));
    // A protected list, so nothing is inherited from the system's temporary folder.
    EXPECT_EQ(testing_support::DaclText(work.folder()), kFolderList);

    // What the extraction writes inside gets the same list.
    const std::wstring piece = work.folder() + L"\\DSetup.dll";
    // CREATE_NEW fails if the file exists, so the list read below is the one the new file got when
    // it was created.
    const platform::HANDLE file = platform::CreateFileW(piece.c_str(), platform::GENERIC_WRITE, 0,
                                                        platform::CREATE_NEW, platform::FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(file, platform::INVALID_HANDLE_VALUE);
    platform::CloseHandle(file);
    EXPECT_EQ(testing_support::DaclText(piece), kInheritedList);
}

TEST_F(TemporaryWorkFolderTest, AnExistingFileOrFolderOfTheNameIsNeverUsed) {
    // The name is first taken by a folder holding another program's file, then by a plain file.
    for (const bool asFolder : {true, false}) {
        const std::wstring name = Named();
        if (asFolder) {
            fs::create_directories(host(name));
            writeFile(name + L"\\DSetup.dll", "placed by another program");
        } else {
            writeFile(name, "a file of that name");
        }
        {
            // Inner scope, so the object's destructor and any clean-up in it run before the checks
            // below.
            TemporaryWorkFolder work(name);
            std::wstring error;
            EXPECT_FALSE(work.Create(error));
            // A folder and a file give the same error, so Create refuses an existing name instead
            // of adopting it.
            EXPECT_EQ(error, L"000000b7 (CreateDirectory)");
            EXPECT_FALSE(work.created());
        }
        // The clean-up leaves what it did not make.
        EXPECT_TRUE(Exists(name)) << asFolder;
        if (asFolder) {
            EXPECT_EQ(readFile(name + L"\\DSetup.dll"), "placed by another program");
        }
    }
}

TEST_F(TemporaryWorkFolderTest, AFolderThatCannotBeMadeStopsTheRun) {
    // The parent folder does not exist and is not made on the way, so Create fails and names
    // CreateDirectory as the failing call.
    TemporaryWorkFolder work(L"C:\\No such folder\\quillon_{0}");
    std::wstring error;
    EXPECT_FALSE(work.Create(error));
    EXPECT_EQ(error, L"00000003 (CreateDirectory)");
}

TEST_F(TemporaryWorkFolderTest, TheCleanUpDeletesTheRunsFilesThenTheFolder) {
    const std::wstring name = Named();
    {
        TemporaryWorkFolder work(name);
        std::wstring error;
        ASSERT_TRUE(work.Create(error));
        for (const wchar_t* piece : {L"DSetup.dll", L"DirectX.cab"}) {
            writeFile(name + L"\\" + piece, "piece");
            // Only files passed to AddFile count as the run's; writing them does not register
            // them.
            work.AddFile(name + L"\\" + piece);
        }
        // Deletes the registered files first, then the folder, and resets every field.
        work.CleanUp();
        // After the reset, the destructor at the end of the scope finds nothing left to remove.
        EXPECT_TRUE(work.files().empty());
        EXPECT_TRUE(work.folder().empty());
        EXPECT_FALSE(work.created());
    }
    EXPECT_FALSE(Exists(name));
}

TEST_F(TemporaryWorkFolderTest, WhatTheCleanUpCannotRemoveStaysSilently) {
    const std::wstring name = Named();
    {
        TemporaryWorkFolder work(name);
        std::wstring error;
        ASSERT_TRUE(work.Create(error));
        writeFile(name + L"\\DSetup.dll", "piece");
        work.AddFile(name + L"\\DSetup.dll");
        writeFile(name + L"\\held.cab", "still in use");
        work.AddFile(name + L"\\held.cab");
        // A read-only file cannot be removed by a plain deletion, so this registered file survives
        // the clean-up.
        ASSERT_TRUE(platform::SetFileAttributesW((name + L"\\held.cab").c_str(), platform::FILE_ATTRIBUTE_READONLY));
        // Never passed to AddFile, so the clean-up does not touch it.
        writeFile(name + L"\\other.txt", "another program's");
        // Cleaned up on the way out, as after a failed run.
    }
    // The registered file is gone. The read-only file and the unregistered one stay, and with them
    // the folder, without any error being raised.
    EXPECT_FALSE(Exists(name + L"\\DSetup.dll"));
    EXPECT_TRUE(Exists(name + L"\\held.cab"));
    EXPECT_TRUE(Exists(name + L"\\other.txt"));
}

}  // namespace
