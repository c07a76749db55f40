// The Windows layer's path walk itself (platform/win32/path_walk.h), which
// the host build does not have: the folders on the way stay where they are
// while a change is under way, and what a call opened or made by name counts
// only when it lies in the folder walked. The handles and files standing in
// for what a link would lead to are real; no link is needed, so this runs
// under Wine too.

#if defined(_WIN32)

#include <gtest/gtest.h>

#include <string>

#include "tests/support/machine_fixture.h"

#include "platform/win32/path_walk.h"

namespace {

using platform::win32::SystemHandle;
using platform::win32::WalkedPath;

SystemHandle OpenToRead(const wchar_t* path) {
    return SystemHandle(::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

bool Exists(const wchar_t* path) { return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

class PathWalkTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        writeFile(L"C:\\Data\\Sub\\f.txt", "f");
        writeFile(L"C:\\Other\\f.txt", "other");
    }
};

TEST_F(PathWalkTest, FoldersOnTheWayStayUntilTheChangeIsDone) {
    auto walk = WalkedPath::ToEntry(L"C:\\Data\\Sub\\f.txt");
    ASSERT_TRUE(walk.has_value()) << ::GetLastError();
    ASSERT_TRUE(walk->entryExists());
    for (const wchar_t* folder : {L"C:\\Data\\Sub", L"C:\\Data"}) {
        EXPECT_FALSE(::MoveFileExW(folder, L"C:\\Moved", 0)) << "renamed while held";
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    }
    // What lies in them stays the caller's to change meanwhile.
    EXPECT_TRUE(::MoveFileExW(L"C:\\Other\\f.txt", L"C:\\Data\\Sub\\g.txt", 0)) << ::GetLastError();
    EXPECT_TRUE(::DeleteFileW(L"C:\\Data\\Sub\\g.txt")) << ::GetLastError();

    walk.reset();
    EXPECT_TRUE(::MoveFileExW(L"C:\\Data\\Sub", L"C:\\Moved", 0)) << ::GetLastError();
}

TEST_F(PathWalkTest, AnOpenedEntryCountsOnlyInTheFolderWalked) {
    const auto walk = WalkedPath::ToEntry(L"C:\\Data\\Sub\\f.txt");
    ASSERT_TRUE(walk.has_value()) << ::GetLastError();
    EXPECT_TRUE(walk->Reaches(OpenToRead(L"c:\\data\\sub\\F.TXT").get()));
    // What a path through a folder turned into a link would have opened.
    EXPECT_FALSE(walk->Reaches(OpenToRead(L"C:\\Other\\f.txt").get()));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
    EXPECT_FALSE(walk->Reaches(OpenToRead(L"C:\\Data\\Sub").get()));
}

TEST_F(PathWalkTest, WhatWasMadeElsewhereIsRemovedWhenItIsNew) {
    const auto walk = WalkedPath::ToEntry(L"C:\\Data\\Sub\\new.txt");
    ASSERT_TRUE(walk.has_value()) << ::GetLastError();
    EXPECT_FALSE(walk->entryExists());
    EXPECT_EQ(walk->entryError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));

    writeFile(L"C:\\Data\\Sub\\new.txt", "");
    EXPECT_TRUE(walk->ConfirmMade(L"C:\\Data\\Sub\\new.txt", true));
    EXPECT_TRUE(Exists(L"C:\\Data\\Sub\\new.txt"));

    // Made by a call whose path led elsewhere: a new entry goes again, one
    // that was there before stays.
    EXPECT_FALSE(walk->ConfirmMade(L"C:\\Other\\f.txt", false));
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_CANT_ACCESS_FILE));
    EXPECT_TRUE(Exists(L"C:\\Other\\f.txt"));
    EXPECT_FALSE(walk->ConfirmMade(L"C:\\Other\\f.txt", true));
    EXPECT_FALSE(Exists(L"C:\\Other\\f.txt"));
}

TEST_F(PathWalkTest, MissingFoldersOnTheWayEndTheWalk) {
    EXPECT_FALSE(WalkedPath::ToEntry(L"C:\\Data\\Missing\\f.txt").has_value());
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(WalkedPath::ToFolder(L"C:\\Data\\Missing").has_value());
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_FALSE(WalkedPath::ToEntry(L"\\\\.\\NUL").has_value());
    EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_BAD_PATHNAME));
}

}  // namespace

#endif
