// Contract of the path functions: splitting and joining, full paths, and the
// shell's path helpers with their MAX_PATH buffers.

#include <gtest/gtest.h>

#include <string>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace platform;

// A MAX_PATH buffer holding text.
struct Buffer {
    // Zero-filled, so copying text without a terminator still leaves a null-terminated string.
    wchar_t chars[MAX_PATH] = {};
    explicit Buffer(const std::wstring& text) {
        // Below MAX_PATH, so at least one null stays after the copied text.
        EXPECT_LT(text.size(), MAX_PATH);
        text.copy(chars, text.size());
    }
    // Reads up to the first null, so a function that shortens the path in place shows the shorter
    // string.
    std::wstring str() const { return chars; }
};

// ---- splitting and full paths ----------------------------------------------------

TEST(PathElementsTest, SplitsAsTheSystemDoes) {
    // Double separators and forward slashes give no empty elements; a drive root yields the root
    // "C:" with the rooted flag set.
    EXPECT_EQ(SplitPath(L"C:\\a\\\\b/c"), (PathElements{L"C:", true, {L"a", L"b", L"c"}}));
    // For a share path the root is "\\server\share" as a whole; only what follows it are elements.
    EXPECT_EQ(SplitPath(L"\\\\server\\share\\x"), (PathElements{L"\\\\server\\share", true, {L"x"}}));
    // A trailing separator adds no empty element, and a relative path has an empty root.
    EXPECT_EQ(SplitPath(L"rel\\x\\"), (PathElements{L"", false, {L"rel", L"x"}}));
    // "D:x" is relative to drive D's current folder, so it has a root but is not rooted.
    EXPECT_EQ(SplitPath(L"D:x"), (PathElements{L"D:", false, {L"x"}}));
    // Joining writes backslashes only and drops the trailing one, e.g. "c:/a//b/" becomes
    // "c:\a\b".
    EXPECT_EQ(JoinElements(SplitPath(L"c:/a//b/")), L"c:\\a\\b");
}

TEST(PathElementsTest, JoinPathPutsExactlyOneBackslashBetween) {
    EXPECT_EQ(JoinPath(L"C:\\a", L"b"), L"C:\\a\\b");
    // Trailing backslashes of the first part and leading ones of the second collapse to one.
    EXPECT_EQ(JoinPath(L"C:\\a\\\\", L"\\b"), L"C:\\a\\b");
    // An empty first part adds no separator, so the result stays relative.
    EXPECT_EQ(JoinPath(L"", L"b"), L"b");
    // An empty second part leaves the first unchanged, root backslash included.
    EXPECT_EQ(JoinPath(L"C:\\", L""), L"C:\\");
}

TEST(PathElementsTest, AbsoluteMeansDriveOrShareWithRoot) {
    EXPECT_TRUE(IsAbsolutePath(L"C:\\x"));
    EXPECT_TRUE(IsAbsolutePath(L"\\\\server\\share"));
    // A drive without a root backslash, or a root without a drive, is not absolute.
    EXPECT_FALSE(IsAbsolutePath(L"C:x"));
    EXPECT_FALSE(IsAbsolutePath(L"\\x"));
    EXPECT_FALSE(IsAbsolutePath(L"x"));
}

TEST(PathElementsTest, DotElementsAreNamesOfOnlyDotsAndBlanks) {
    // An element counts when it is made only of dots and blanks, so "...", ".. " and the "." of a
    // device path all count.
    for (const wchar_t* path : {L"C:\\Tools\\..\\Windows", L"C:\\x\\.", L"C:/a/./b", L"C:\\a\\...\\b", L"C:\\a\\.. ",
                                L"\\\\.\\C:\\x", L"..", L"<CommonData>\\..\\.."}) {
        EXPECT_TRUE(HasDotElement(path)) << path;
    }
    // ".c" and "d." mix dots with other characters and are ordinary names; an empty path has no
    // elements at all.
    for (const wchar_t* path : {L"C:\\a.b\\.c\\d.", L"C:\\", L"C:\\Program Files (x86)", L"", L"\\\\server\\share\\x"}) {
        EXPECT_FALSE(HasDotElement(path)) << path;
    }
}

TEST(PathElementsTest, WithinAFolderIsDecidedElementByElement) {
    struct Case {
        const wchar_t* path;
        const wchar_t* folder;
        bool within;
    };
    // Matching is case-blind and slash-blind, ignores the folder's trailing separator and counts
    // the folder itself as within it; a sibling whose name merely starts with the folder's last
    // element is outside, and relative paths or folders never match.
    for (const Case& c : {Case{L"C:\\Apps\\Carpentix 7\\x.dll", L"C:\\Apps\\Carpentix 7", true},
                          Case{L"c:/apps/CARPENTIX 7", L"C:\\Apps\\Carpentix 7\\", true},
                          Case{L"C:\\Apps\\Carpentix 7 Old\\x.dll", L"C:\\Apps\\Carpentix 7", false},
                          Case{L"C:\\Apps", L"C:\\Apps\\Carpentix 7", false},
                          Case{L"D:\\Apps\\Carpentix 7\\x", L"C:\\Apps\\Carpentix 7", false},
                          Case{L"Apps\\Carpentix 7\\x", L"C:\\Apps", false},
                          Case{L"C:\\Apps\\x", L"Apps", false},
                          Case{L"\\\\srv\\share\\a\\b", L"\\\\SRV\\Share\\a", true}}) {
        EXPECT_EQ(IsWithinFolder(c.path, c.folder), c.within) << c.path << " in " << c.folder;
    }
}

// Uses the machine fixture because these tests create folders and change the current folder.
class FullPathTest : public testing_support::MachineTest {};

TEST_F(FullPathTest, ResolvesDotsAndRelativePathsAgainstTheCurrentFolder) {
    EXPECT_EQ(GetFullPath(L"C:/a/./b/../c"), L"C:\\a\\c");
    // ".." at a drive root stays at the root instead of climbing above it.
    EXPECT_EQ(GetFullPath(L"C:\\..\\x"), L"C:\\x");
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Work"));
    // SetCurrentDirectoryW moves the host process's current folder too, so it is saved here and
    // put back right after the calls that need it.
    const auto before = std::filesystem::current_path();
    ASSERT_TRUE(SetCurrentDirectoryW(L"c:\\work"));
    const std::wstring current = GetCurrentDirectory();
    const std::wstring relative = GetFullPath(L"sub\\f.txt");
    const std::wstring rooted = GetFullPath(L"\\top");
    // Another drive with no current folder of its own resolves to that drive's root.
    const std::wstring otherDrive = GetFullPath(L"D:x");
    std::filesystem::current_path(before);
    // The folder is found whatever the letter case it was named in; Windows
    // keeps the spelling it was set by, our machine reports the stored one.
    EXPECT_TRUE(current == L"C:\\Work" || current == L"c:\\work") << WideToUtf8(current);
    EXPECT_EQ(relative, current + L"\\sub\\f.txt");
    // A path starting with a backslash takes only the current drive, e.g. "C:" plus "\top".
    EXPECT_EQ(rooted, current.substr(0, 2) + L"\\top");
    EXPECT_EQ(otherDrive, L"D:\\x");
}

TEST_F(FullPathTest, SetCurrentDirectoryFailsForMissingFolders) {
    EXPECT_FALSE(SetCurrentDirectoryW(L"C:\\Missing"));
    // A missing folder reports ERROR_FILE_NOT_FOUND, not a path error.
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// ---- PathAppendW -------------------------------------------------------------------

struct AppendCase {
    // path is the buffer's starting text, more the appended part and result the expected buffer
    // afterwards.
    std::wstring path, more, result;
};

class PathAppendTest : public ::testing::TestWithParam<AppendCase> {};

TEST_P(PathAppendTest, InsertsOneBackslashAndResolvesDots) {
    Buffer buffer(GetParam().path);
    EXPECT_TRUE(PathAppendW(buffer.chars, GetParam().more.c_str()));
    EXPECT_EQ(buffer.str(), GetParam().result);
}

// Dot elements are resolved after joining, and a leading ".." that cannot climb is dropped, so
// "..\path1\path2" plus "path3" gives "\path1\path2\path3"; an appended path with its own drive
// replaces the buffer.
INSTANTIATE_TEST_SUITE_P(Cases, PathAppendTest,
                         ::testing::Values(AppendCase{L"C:\\a", L"b", L"C:\\a\\b"},
                                           AppendCase{L"C:\\a\\", L"\\b", L"C:\\a\\b"},
                                           AppendCase{L"C:\\a\\", L"b", L"C:\\a\\b"},
                                           AppendCase{L"C:\\", L"b", L"C:\\b"},
                                           AppendCase{L"C:\\a", L"b\\c.txt", L"C:\\a\\b\\c.txt"},
                                           AppendCase{L"C:\\a\\b", L"..\\c", L"C:\\a\\c"},
                                           AppendCase{L"C:\\a", L".\\b", L"C:\\a\\b"},
                                           AppendCase{L"name_1\\name_2", L"name_3", L"name_1\\name_2\\name_3"},
                                           AppendCase{L"..\\path1\\path2", L"path3", L"\\path1\\path2\\path3"},
                                           AppendCase{L"C:\\a", L"D:\\b", L"D:\\b"},
                                           AppendCase{L"", L"b", L"b"}));

TEST(PathAppendLimitTest, AResultThatDoesNotFitLeavesTheBufferAsItWas) {
    // 3 + 250 = 253 characters: adding "\" and 5 more gives 259, the longest that leaves room for
    // the null in MAX_PATH (260).
    const std::wstring base = L"C:\\" + std::wstring(250, L'a');
    Buffer fits(base);
    EXPECT_TRUE(PathAppendW(fits.chars, L"12345"));  // 259 characters
    EXPECT_EQ(fits.str().size(), 259u);

    Buffer full(base);
    // 253 + 1 + 6 = 260 characters would need 261 slots, so the call fails and the buffer keeps
    // its old text.
    EXPECT_FALSE(PathAppendW(full.chars, L"123456"));  // 260 would not fit
    EXPECT_EQ(full.str(), base);
    // A null buffer or a null appended part gives false.
    EXPECT_FALSE(PathAppendW(nullptr, L"x"));
    EXPECT_FALSE(PathAppendW(full.chars, nullptr));
}

// ---- PathRemoveFileSpecW ---------------------------------------------------------

struct RemoveSpecCase {
    std::wstring path, result;
    // Expected return value: false when nothing was removed.
    bool removed;
};

class PathRemoveFileSpecTest : public ::testing::TestWithParam<RemoveSpecCase> {};

// A trailing backslash is removed alone, a root stays as it is, and a single relative name leaves
// an empty string.
TEST_P(PathRemoveFileSpecTest, RemovesTheLastElementButKeepsTheRoot) {
    Buffer buffer(GetParam().path);
    EXPECT_EQ(PathRemoveFileSpecW(buffer.chars), GetParam().removed);
    EXPECT_EQ(buffer.str(), GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathRemoveFileSpecTest,
                         ::testing::Values(RemoveSpecCase{L"C:\\TEST\\sample.txt", L"C:\\TEST", true},
                                           RemoveSpecCase{L"C:\\a", L"C:\\", true},
                                           RemoveSpecCase{L"C:\\", L"C:\\", false},
                                           RemoveSpecCase{L"C:\\a\\", L"C:\\a", true},
                                           RemoveSpecCase{L"\\a", L"\\", true},
                                           RemoveSpecCase{L"\\", L"\\", false},
                                           RemoveSpecCase{L"a.txt", L"", true},
                                           RemoveSpecCase{L"a\\b", L"a", true},
                                           RemoveSpecCase{L"", L"", false}));

// ---- file name, extension, quoting ------------------------------------------------

TEST(PathFindFileNameTest, PointsAtTheLastElement) {
    // A trailing backslash stays part of the last element, and a bare root is returned whole.
    const struct {
        const wchar_t* path;
        const wchar_t* name;
    } cases[] = {
        {L"C:\\a\\b.txt", L"b.txt"}, {L"b.txt", L"b.txt"}, {L"C:b.txt", L"b.txt"},
        {L"C:\\a\\", L"a\\"},        {L"C:\\", L"C:\\"},   {L"c:/x/y", L"y"},
    };
    for (const auto& c : cases) EXPECT_STREQ(PathFindFileNameW(c.path), c.name) << WideToUtf8(c.path);
    wchar_t buffer[] = L"C:\\dir\\file";
    // The result points into the caller's buffer: 7 is the length of "C:\dir\", where "file"
    // starts.
    EXPECT_EQ(PathFindFileNameW(buffer), buffer + 7);
}

TEST(PathRemoveExtensionTest, RemovesOnlyTheLastExtensionOfTheName) {
    const struct {
        const wchar_t* path;
        const wchar_t* result;
    } cases[] = {
        {L"C:\\a\\b.txt", L"C:\\a\\b"},   {L"C:\\a\\b.tar.gz", L"C:\\a\\b.tar"}, {L"C:\\a.dir\\b", L"C:\\a.dir\\b"},
        {L"C:\\a\\Carpentix", L"C:\\a\\Carpentix"}, {L"file.na me", L"file.na me"}, {L".hidden", L""},
    };
    for (const auto& c : cases) {
        Buffer buffer(c.path);
        PathRemoveExtensionW(buffer.chars);
        EXPECT_EQ(buffer.str(), c.result) << WideToUtf8(c.path);
    }
}

TEST(PathQuoteSpacesTest, QuotesOnlyPathsWithBlanksThatStillFit) {
    Buffer spaced(L"C:\\Program Files\\a.exe");
    EXPECT_TRUE(PathQuoteSpacesW(spaced.chars));
    EXPECT_EQ(spaced.str(), L"\"C:\\Program Files\\a.exe\"");

    Buffer plain(L"C:\\Tools\\a.exe");
    EXPECT_FALSE(PathQuoteSpacesW(plain.chars));
    EXPECT_EQ(plain.str(), L"C:\\Tools\\a.exe");

    // "C:\a b" is 6 characters, plus 251 makes 257; the two quotes bring it to 259, which fits,
    // while one more character would need 260 plus the null.
    const std::wstring longest = L"C:\\a b" + std::wstring(251, L'x');  // 257: quoted 259 fits
    Buffer fits(longest);
    EXPECT_TRUE(PathQuoteSpacesW(fits.chars));
    EXPECT_EQ(fits.str().size(), 259u);
    Buffer tooLong(longest + L"y");
    EXPECT_FALSE(PathQuoteSpacesW(tooLong.chars));
    // A path that cannot be quoted within MAX_PATH is left unchanged and false is returned.
    EXPECT_EQ(tooLong.str(), longest + L"y");
}

// ---- existence ---------------------------------------------------------------------

class PathExistsTest : public testing_support::MachineTest {};

TEST_F(PathExistsTest, TellsFilesAndFoldersApart) {
    writeFile(L"C:\\Dir\\file.txt", "x");
    // Folder checks ignore letter case and a trailing backslash, and a drive root counts as a
    // folder.
    EXPECT_TRUE(PathIsDirectoryW(L"C:\\Dir"));
    EXPECT_TRUE(PathIsDirectoryW(L"c:\\dir\\"));
    EXPECT_TRUE(PathIsDirectoryW(L"C:\\"));
    EXPECT_FALSE(PathIsDirectoryW(L"C:\\Dir\\file.txt"));
    EXPECT_FALSE(PathIsDirectoryW(L"C:\\Missing"));
    EXPECT_TRUE(PathFileExistsW(L"C:\\DIR\\FILE.TXT"));
    // PathFileExistsW is true for folders as well as files; a drive the machine lacks gives false.
    EXPECT_TRUE(PathFileExistsW(L"C:\\Dir"));
    EXPECT_FALSE(PathFileExistsW(L"C:\\Dir\\other.txt"));
    EXPECT_FALSE(PathFileExistsW(L"Q:\\x"));
}

}  // namespace
