// A program that runs or a library that is loaded cannot be opened for
// writing (ERROR_SHARING_VIOLATION), by this process or another, until it
// ends or is released; it can still be renamed, as on Windows. Otherwise a
// user could change the code or the package of a program between its checks
// and its use.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/module.h"
#include "platform/resources.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "tests/platform/process_fixture.h"
#include "tests/support/run_program.h"

namespace {

using namespace platform;

DWORD OpenForWriting(const std::wstring& path, DWORD disposition = OPEN_EXISTING) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, disposition, 0);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

DWORD OpenForReading(const std::wstring& path) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    if (file == INVALID_HANDLE_VALUE) return GetLastError();
    CloseHandle(file);
    return ERROR_SUCCESS;
}

class ImageInUseTest : public testing_support::ProcessTest {
protected:
    void SetUp() override {
        ProcessTest::SetUp();
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Apps"));
    }
};

TEST_F(ImageInUseTest, ARunningProgramCannotBeWrittenButCanBeRenamed) {
    ASSERT_TRUE(CopyFileW(testing_support::ChildProgram().c_str(), L"C:\\Apps\\child.exe", true));
    ASSERT_TRUE(Start(L"\"C:\\Apps\\child.exe\" sleep 20000"));
    EXPECT_EQ(OpenForWriting(L"C:\\Apps\\child.exe"), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(OpenForWriting(L"C:\\Apps\\child.exe", CREATE_ALWAYS), ERROR_SHARING_VIOLATION);
    EXPECT_FALSE(CopyFileW(L"C:\\Apps\\nothing", L"C:\\Apps\\child.exe", false));
    EXPECT_EQ(OpenForReading(L"C:\\Apps\\child.exe"), ERROR_SUCCESS);
    ASSERT_TRUE(MoveFileExW(L"C:\\Apps\\child.exe", L"C:\\Apps\\renamed.exe", 0));
    EXPECT_EQ(OpenForWriting(L"C:\\Apps\\renamed.exe"), ERROR_SHARING_VIOLATION);

    ASSERT_TRUE(TerminateProcess(process_.get(), 1));
    ASSERT_EQ(WaitForSingleObject(process_.get(), INFINITE), WAIT_OBJECT_0);
    EXPECT_EQ(OpenForWriting(L"C:\\Apps\\renamed.exe"), ERROR_SUCCESS);
}

TEST_F(ImageInUseTest, ALoadedLibraryCannotBeWrittenUntilItIsReleased) {
    std::filesystem::copy_file(CARPENTIX_TEST_MODULE, host(L"C:\\Apps\\module.dll"));
    const HMODULE module = LoadLibraryW(L"C:\\Apps\\module.dll");
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_EQ(OpenForWriting(L"C:\\Apps\\module.dll"), ERROR_SHARING_VIOLATION);
    // Another process is refused too (one that might write there otherwise).
    const auto other = testing_support::RunProgram(testing_support::BuildDirectory() / "tools" / "machine",
                                                   {"as-user", "write", "C:\\Apps\\module.dll", "code"});
    EXPECT_EQ(other.err, "machine: as-user write: error 32\n");
    ASSERT_TRUE(FreeLibrary(module));
    EXPECT_EQ(OpenForWriting(L"C:\\Apps\\module.dll"), ERROR_SUCCESS);
}

}  // namespace
