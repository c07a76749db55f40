// Whether two paths name the same file or folder: written alike, the same
// object on disk, or, when either cannot be examined, the same full path
// without regard to case.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/same_path.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::IsSamePath;

// One row of the table: what labels a failure, a and b are the two paths, either of which may
// begin with "<Z>", and same is the answer expected in both argument orders.
struct SamePathCase {
    const char* what;
    std::wstring a, b;
    bool same;
};

// A machine with C:\Data\File.txt, C:\Data\Other.txt, a second name
// C:\Data\Link.txt of File.txt, and the folder C:\Data\Sub; the current
// folder is C:\Data. "<Z>" in a case stands for drive C: reached through
// another drive, so C: files are named by a second path.
class SamePathTest : public testing_support::MachineTest, public ::testing::WithParamInterface<SamePathCase> {
protected:
    // The base fixture is set up first because the helpers that write and link files work on the
    // machine it prepares. The relative cases ("File.txt", "Missing\\x", "Sub") rely on the
    // current folder being C:\Data once this ends.
    void SetUp() override {
        MachineTest::SetUp();
        writeFile(L"C:\\Data\\File.txt", "one");
        writeFile(L"C:\\Data\\Other.txt", "two");
        ASSERT_TRUE(linkFile(L"C:\\Data\\File.txt", L"C:\\Data\\Link.txt"));
        std::filesystem::create_directories(host(L"C:\\Data\\Sub"));
        // Saved before the current folder is changed, so that TearDown can put the process's
        // folder back for later tests.
        previous_ = std::filesystem::current_path();
        ASSERT_TRUE(platform::SetCurrentDirectoryW(L"C:\\Data"));
    }
    // Undoes SetUp in reverse order: the current folder is restored before the base fixture is
    // torn down.
    void TearDown() override {
        std::filesystem::current_path(previous_);
        MachineTest::TearDown();
    }

    // Only a path that begins with "<Z>" is rewritten; rfind at position 0 tests for that prefix
    // alone. For example, "<Z>\\Data\\File.txt" becomes "C:\\Data\\File.txt" and is then handed to
    // pathThroughAnotherDrive. Any other path, the empty one included, is returned unchanged.
    static std::wstring Expand(const std::wstring& path) {
        const std::wstring token = L"<Z>";
        if (path.rfind(token, 0) != 0) return path;
        return pathThroughAnotherDrive(L"C:" + path.substr(token.size()));
    }

private:
    std::filesystem::path previous_;
};

// Each case is checked in both argument orders, so an IsSamePath that gave different answers for
// (a, b) and (b, a) fails. The second message leaves out the paths, which the first one already
// printed.
TEST_P(SamePathTest, ComparesAsTheFileSystemWould) {
    const auto& c = GetParam();
    const std::wstring a = Expand(c.a);
    const std::wstring b = Expand(c.b);
    EXPECT_EQ(IsSamePath(a, b), c.same) << c.what << ": " << platform::WideToUtf8(a) << " / "
                                        << platform::WideToUtf8(b);
    EXPECT_EQ(IsSamePath(b, a), c.same) << c.what << " (swapped)";
}

// "A missing path through Z:" is expected to differ because, when a path cannot be examined, only
// the full path text is compared, and the Z: and C: texts are not alike. "A folder and a file in
// it" resolves Sub\..\File.txt to File.txt, which is a different object from Sub. The two empty
// paths count as the same.
INSTANTIATE_TEST_SUITE_P(
    Cases, SamePathTest,
    ::testing::Values(
        SamePathCase{"separators alike on a missing path", L"C:\\Missing\\\\x\\", L"C:/Missing/x", true},
        SamePathCase{"separators alike on an existing file", L"C:/Data//File.txt", L"C:\\Data\\File.txt", true},
        SamePathCase{"other letter case, existing file", L"c:\\DATA\\file.TXT", L"C:\\Data\\File.txt", true},
        SamePathCase{"other letter case, existing folder", L"C:\\data\\SUB\\", L"C:\\Data\\Sub", true},
        SamePathCase{"other letter case, missing path", L"c:\\MISSING\\Name", L"C:\\Missing\\name", true},
        SamePathCase{"two names of one file", L"C:\\Data\\LINK.txt", L"C:\\Data\\File.txt", true},
        SamePathCase{"two existing files", L"C:\\Data\\File.txt", L"C:\\Data\\Other.txt", false},
        SamePathCase{"a file and a folder", L"C:\\Data\\File.txt", L"C:\\Data", false},
        SamePathCase{"a folder and a file in it", L"C:\\Data\\Sub", L"C:\\Data\\Sub\\..\\File.txt", false},
        SamePathCase{"existing and missing", L"C:\\Data\\File.txt", L"C:\\Data\\Missing.txt", false},
        SamePathCase{"missing names of other length", L"C:\\Missing\\ab", L"C:\\Missing\\a", false},
        SamePathCase{"missing paths of other depth", L"C:\\Missing\\a\\b", L"C:\\Missing\\a", false},
        SamePathCase{"dots resolved on missing paths", L"C:\\Missing\\a\\..\\.\\b", L"c:\\missing\\B", true},
        SamePathCase{"same names on other drives", L"C:\\Missing\\x", L"D:\\Missing\\x", false},
        SamePathCase{"relative and absolute, existing", L"File.txt", L"C:\\Data\\File.txt", true},
        SamePathCase{"relative and absolute, missing", L"Missing\\x", L"c:\\data\\MISSING\\x", true},
        SamePathCase{"relative names of other objects", L"Sub", L"C:\\Data\\Other.txt", false},
        SamePathCase{"a file through Z:", L"<Z>\\Data\\File.txt", L"C:\\Data\\File.txt", true},
        SamePathCase{"a folder through Z:", L"<Z>\\Data\\Sub", L"c:\\data\\sub", true},
        SamePathCase{"a missing path through Z:", L"<Z>\\Missing", L"C:\\Missing", false},
        SamePathCase{"empty paths", L"", L"", true}));

}  // namespace
