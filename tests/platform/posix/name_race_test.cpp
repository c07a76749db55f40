// Names that someone else may fill between two calls (a backup name reserved
// and freed, a move's target checked and then taken): the layer never
// replaces or follows what appeared, and a name kept reserved is written into.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "tests/platform/posix/hive_privileges.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

class NameRaceTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Data"));
        writeFile(L"C:\\Data\\source.txt", "source bytes");
    }

    std::wstring reserve() {
        std::array<wchar_t, MAX_PATH> name{};
        EXPECT_NE(GetTempFileNameW(L"C:\\Data", L"qu", 0, name.data()), 0u);
        return name.data();
    }
};

// Another process creates the target while the move runs: either the move
// wins and the other's creation fails, or the move fails with
// ERROR_ALREADY_EXISTS; never are both done (the other's file replaced).
TEST_F(NameRaceTest, MoveWithoutReplaceNeverReplacesANameTakenMeanwhile) {
    const fs::path target = host(L"C:\\Data") / "target.txt";
    for (int round = 0; round < 1000; ++round) {
        writeFile(L"C:\\Data\\mover.txt", "mover");
        std::atomic<bool> go{false};
        bool planted = false;
        // The planter starts a little later each round, so that some round
        // lands between the move's look at the name and its rename.
        const auto delay = std::chrono::microseconds(round % 150);
        std::thread planter([&] {
            while (!go.load()) {
            }
            const auto start = std::chrono::steady_clock::now();
            while (std::chrono::steady_clock::now() - start < delay) {
            }
            const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0) return;
            planted = ::write(fd, "planted", 7) == 7;
            ::close(fd);
        });
        go.store(true);
        const bool moved = MoveFileExW(L"C:\\Data\\mover.txt", L"C:\\Data\\target.txt", 0);
        const DWORD error = GetLastError();
        planter.join();
        ASSERT_FALSE(moved && planted) << "round " << round << ": the planted file was replaced";
        if (!moved) {
            EXPECT_EQ(error, ERROR_ALREADY_EXISTS) << "round " << round;
            EXPECT_EQ(readFile(L"C:\\Data\\target.txt"), "planted") << "round " << round;
        }
        fs::remove(target);
        fs::remove(host(L"C:\\Data\\mover.txt"));
    }
}

// A copy onto an existing file writes into that file: another name of it
// (a hard link) sees the new bytes, which a delete and re-create would not.
TEST_F(NameRaceTest, CopyOntoAnExistingFileWritesIntoIt) {
    writeFile(L"C:\\Data\\target.txt", "older and longer bytes");
    ASSERT_TRUE(linkFile(L"C:\\Data\\target.txt", L"C:\\Data\\second name.txt"));
    ASSERT_TRUE(CopyFileW(L"C:\\Data\\source.txt", L"C:\\Data\\target.txt", false));
    EXPECT_EQ(readFile(L"C:\\Data\\target.txt"), "source bytes");
    EXPECT_EQ(readFile(L"C:\\Data\\second name.txt"), "source bytes");
}

// The way a backup by copy keeps its reserved name until it is filled.
TEST_F(NameRaceTest, CopyFillsAReservedName) {
    const std::wstring reserved = reserve();
    ASSERT_TRUE(CopyFileW(L"C:\\Data\\source.txt", reserved.c_str(), false)) << GetLastError();
    EXPECT_EQ(readFile(reserved), "source bytes");
}

// A saved key needs a new file: a reserved name, or anything planted at a
// freed one, makes the save fail and stays as it was.
TEST_F(NameRaceTest, SaveKeyCreatesItsFileExclusively) {
    ASSERT_TRUE(testing_support::EnableHivePrivileges());
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quillon", 0, KEY_ALL_ACCESS, &key, nullptr), 0);

    const std::wstring reserved = reserve();
    EXPECT_EQ(RegSaveKeyW(key, reserved.c_str()), static_cast<LONG>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(readFile(reserved), "");

    ASSERT_TRUE(DeleteFileW(reserved.c_str()));
    writeFile(reserved, "planted");
    EXPECT_EQ(RegSaveKeyW(key, reserved.c_str()), static_cast<LONG>(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(readFile(reserved), "planted");

    ASSERT_TRUE(DeleteFileW(reserved.c_str()));
    EXPECT_EQ(RegSaveKeyW(key, reserved.c_str()), 0);
    EXPECT_NE(readFile(reserved), "");
    RegCloseKey(key);
}

}  // namespace
