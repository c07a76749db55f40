// Where the machine keeps what the layer stores with a file: user extended
// attributes of the host file.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace platform;

class FileTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Data"));
    }

    // A file made through the layer, so it has what the layer keeps with a new file.
    static void Make(const std::wstring& path, const std::string& bytes) {
        HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << WideToUtf8(path) << " error " << GetLastError();
        UniqueHandle file(h);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written));
        ASSERT_EQ(written, bytes.size());
    }
};

// On the machine, whatever else the layer keeps with a file (the security
// descriptor among it) lives in user extended attributes: a copy takes them
// all and drops those the replaced file had.
TEST_F(FileTest, CopyOnTheMachineTakesEveryUserExtendedAttribute) {
    Make(L"C:\\Data\\src.txt", "s");
    Make(L"C:\\Data\\dst.txt", "d");
    const std::string src = host(L"C:\\Data\\src.txt").string();
    const std::string dst = host(L"C:\\Data\\dst.txt").string();
    ASSERT_EQ(std::system(("setfattr -n user.test.extra -v 0x010203 '" + src + "'").c_str()), 0);
    ASSERT_EQ(std::system(("setfattr -n user.test.stale -v 1 '" + dst + "'").c_str()), 0);
    ASSERT_TRUE(CopyFileW(L"C:\\Data\\src.txt", L"C:\\Data\\dst.txt", false));
    EXPECT_EQ(std::system(("getfattr --only-values -n user.test.extra '" + dst + "' > /dev/null 2>&1").c_str()), 0);
    EXPECT_NE(std::system(("getfattr --only-values -n user.test.stale '" + dst + "' > /dev/null 2>&1").c_str()), 0);
}

}  // namespace
