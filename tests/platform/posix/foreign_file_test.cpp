// Files put into the machine from the host, past the layer, carry none of the
// attributes the layer keeps with a file: the machine takes them as normal
// files. (On Windows every file is made by the system, so there are none.)

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace platform;

class ForeignFileTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Data"));
    }
};

TEST_F(ForeignFileTest, AFileMadeWithoutTheLayerIsNormal) {
    writeFile(L"C:\\Data\\foreign.txt", "made without the layer");
    EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\foreign.txt"), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ForeignFileTest, ACopyOfOneIsNormalWhateverTheFileItReplaced) {
    writeFile(L"C:\\Data\\src.txt", "new");
    HANDLE h = CreateFileW(L"C:\\Data\\dst.txt", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    CloseHandle(h);
    ASSERT_TRUE(CopyFileW(L"C:\\Data\\src.txt", L"C:\\Data\\dst.txt", false)) << GetLastError();
    EXPECT_EQ(readFile(L"C:\\Data\\dst.txt"), "new");
    EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\dst.txt"), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
