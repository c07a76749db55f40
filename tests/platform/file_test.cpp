// Contract of the file functions: what the installer relies on, written once
// so that every implementation of the layer can be held to it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

using namespace platform;

// Names the cases of a table after their name field.
struct ByName {
    // gtest takes the returned string as the case's name, so each row's name must be unique within
    // its table and hold only letters, digits and underscores.
    template <typename Case>
    std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
        return param.param.name;
    }
};

// Every test gets the machine set up by MachineTest and, on top of it, an empty C:\Data folder;
// most paths below live in that folder.
class FileTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        // The base set-up runs first so that the drive exists before the folder is made in it.
        MachineTest::SetUp();
        // ASSERT in SetUp stops the test before its body runs if the folder cannot be made.
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Data"));
    }

    // Wraps the layer's CreateFileW and turns INVALID_HANDLE_VALUE into an empty handle, so a test
    // can check success with ASSERT_TRUE(handle). Tests read GetLastError right after a failed
    // Open, so the failure code has to survive the return.
    static UniqueHandle Open(const std::wstring& path, DWORD access, DWORD share = 0,
                             DWORD disposition = OPEN_EXISTING, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
        HANDLE h = CreateFileW(path.c_str(), access, share, disposition, attributes);
        // The handle closes when the UniqueHandle goes out of scope. Several tests use an inner
        // block or reset() so that the file is closed before it is checked again.
        return UniqueHandle(h == INVALID_HANDLE_VALUE ? nullptr : h);
    }

    // A failed ASSERT here returns only from Write. The calling test is still marked failed but
    // carries on with its next line.
    static void Write(HANDLE file, const std::string& bytes) {
        DWORD written = 0;
        // The byte count is cast to DWORD, so a call is limited to what a DWORD can hold; the
        // tests pass only short strings.
        ASSERT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written));
        ASSERT_EQ(written, bytes.size());
    }

    // Reads from the handle's current position until a read fails or returns zero bytes. For
    // "hello, world" it reads 7 bytes, then 5, then gets an empty read at the end and stops.
    static std::string ReadAll(HANDLE file) {
        std::string out;
        char buffer[7];  // small on purpose: reads come in pieces
        DWORD read = 0;
        while (ReadFile(file, buffer, sizeof buffer, &read) && read > 0) out.append(buffer, read);
        return out;
    }

    // A file made through the layer, so it has the attributes of a new file.
    static void Make(const std::wstring& path, const std::string& bytes, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
        // CREATE_NEW fails if the file is already there, so each test must give Make a name that
        // is still free. The file is closed when the handle leaves this function.
        auto file = Open(path, GENERIC_WRITE, 0, CREATE_NEW, attributes);
        // The path is converted to UTF-8 only so that it can be printed in the failure message.
        ASSERT_TRUE(file) << WideToUtf8(path) << " error " << GetLastError();
        Write(file.get(), bytes);
    }

    // Any attribute value counts as existing, so folders count as well as files.
    static bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }
};

// ---- opening and creating --------------------------------------------------------

TEST_F(FileTest, WrittenBytesLandOnDiskAndReadBack) {
    {
        // The enclosing block closes this handle, which was opened with no sharing, before
        // readFile checks the bytes after it.
        auto file = Open(L"C:\\Data\\a.bin", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
        ASSERT_TRUE(file);
        Write(file.get(), "hello, world");
        std::int64_t position = -1;
        // After the write the position is 12, so it is moved back to 0 before reading. The new
        // offset is returned through position.
        ASSERT_TRUE(SetFilePointerEx(file.get(), 0, &position, FILE_BEGIN));
        EXPECT_EQ(position, 0);
        EXPECT_EQ(ReadAll(file.get()), "hello, world");
        // At the end a read succeeds with nothing read.
        DWORD read = 99;
        char c = 0;
        EXPECT_TRUE(ReadFile(file.get(), &c, 1, &read));
        EXPECT_EQ(read, 0u);
        std::int64_t size = 0;
        ASSERT_TRUE(GetFileSizeEx(file.get(), &size));
        // 12 is the length of "hello, world".
        EXPECT_EQ(size, 12);
    }
    EXPECT_EQ(readFile(L"C:\\Data\\a.bin"), "hello, world");
}

// Each row gives a disposition, whether f.txt holds "old" beforehand, whether the open succeeds,
// and the last error expected afterwards.
struct DispositionCase {
    const char* name;
    DWORD disposition;
    bool existsBefore;
    bool succeeds;
    // This is checked on success as well: CREATE_ALWAYS and OPEN_ALWAYS report
    // ERROR_ALREADY_EXISTS when they find the file there, and the others report ERROR_SUCCESS.
    DWORD error;
    // An empty string means the file exists and is empty.
    const char* contentAfter;  // nullptr: no file
};

class DispositionTest : public FileTest, public ::testing::WithParamInterface<DispositionCase> {};

TEST_P(DispositionTest, OpensCreatesOrFailsAsTheSystemDoes) {
    const DispositionCase& c = GetParam();
    // writeFile is called only for the rows where the file is present beforehand.
    if (c.existsBefore) writeFile(L"C:\\Data\\f.txt", "old");
    // The value 12345 is a marker. Seeing ERROR_SUCCESS afterwards proves that a successful
    // CreateFileW clears the last error rather than leaving the old value.
    SetLastError(12345);
    HANDLE h = CreateFileW(L"C:\\Data\\f.txt", GENERIC_READ | GENERIC_WRITE, 0, c.disposition, FILE_ATTRIBUTE_NORMAL);
    // The error is captured straight away because CloseHandle and readFile below may change it.
    const DWORD error = GetLastError();
    EXPECT_EQ(h != INVALID_HANDLE_VALUE, c.succeeds);
    EXPECT_EQ(error, c.error);
    // The raw handle is closed before readFile so that the exclusive open does not get in the way
    // of reading the file.
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    if (c.contentAfter == nullptr) {
        EXPECT_FALSE(Exists(L"C:\\Data\\f.txt"));
    } else {
        EXPECT_EQ(readFile(L"C:\\Data\\f.txt"), c.contentAfter);
    }
}

// For example, CreateAlwaysPresent succeeds, empties "old" to "" and sets ERROR_ALREADY_EXISTS.
// OpenAlwaysPresent keeps "old". The absent OPEN_EXISTING and TRUNCATE_EXISTING rows fail and
// leave no file behind.
INSTANTIATE_TEST_SUITE_P(
    Dispositions, DispositionTest,
    ::testing::Values(DispositionCase{"CreateNewAbsent", CREATE_NEW, false, true, ERROR_SUCCESS, ""},
                      DispositionCase{"CreateNewPresent", CREATE_NEW, true, false, ERROR_FILE_EXISTS, "old"},
                      DispositionCase{"CreateAlwaysAbsent", CREATE_ALWAYS, false, true, ERROR_SUCCESS, ""},
                      DispositionCase{"CreateAlwaysPresent", CREATE_ALWAYS, true, true, ERROR_ALREADY_EXISTS, ""},
                      DispositionCase{"OpenExistingAbsent", OPEN_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
                      DispositionCase{"OpenExistingPresent", OPEN_EXISTING, true, true, ERROR_SUCCESS, "old"},
                      DispositionCase{"OpenAlwaysAbsent", OPEN_ALWAYS, false, true, ERROR_SUCCESS, ""},
                      DispositionCase{"OpenAlwaysPresent", OPEN_ALWAYS, true, true, ERROR_ALREADY_EXISTS, "old"},
                      DispositionCase{"TruncateAbsent", TRUNCATE_EXISTING, false, false, ERROR_FILE_NOT_FOUND, nullptr},
                      DispositionCase{"TruncatePresent", TRUNCATE_EXISTING, true, true, ERROR_SUCCESS, ""}),
    ByName());

TEST_F(FileTest, NamesAreFoundWhateverTheirCaseAndNewOnesKeepTheirs) {
    Make(L"C:\\Data\\Report.TXT", "R");
    // Lower-case letters, a lower-case drive and forward slashes still find the file that Make
    // created as Report.TXT.
    auto file = Open(L"c:/DATA/report.txt", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAll(file.get()), "R");
    // host() gives the file's place on the host file system, whose stored name keeps the spelling
    // it was created with.
    EXPECT_EQ(host(L"C:\\Data\\Report.TXT").filename(), "Report.TXT");

    // The folder is given in lower case, but the new file goes into the existing Data folder and
    // keeps its own spelling, NewName.Txt.
    Make(L"c:\\data\\NewName.Txt", "N");
    EXPECT_TRUE(std::filesystem::exists(host(L"C:\\Data") / "NewName.Txt"));
}

TEST_F(FileTest, RelativePathsStartAtTheCurrentFolder) {
    // The host process's working folder is saved because SetCurrentDirectoryW below changes what
    // std::filesystem::current_path reports.
    const auto before = std::filesystem::current_path();
    ASSERT_TRUE(SetCurrentDirectoryW(L"C:\\Data"));
    HANDLE h = CreateFileW(L"rel.txt", GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
    // The folder is restored before any ASSERT, so a failure cannot leave later tests running in
    // C:\Data.
    std::filesystem::current_path(before);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    EXPECT_TRUE(Exists(L"C:\\Data\\rel.txt"));
}

// A non-null wineDeviation makes the row skip under Wine; the text is the reason that the skip
// reports.
struct PathErrorCase {
    const char* name;
    std::wstring path;
    DWORD error;
    const char* wineDeviation = nullptr;  // how Wine fails the case otherwise
};

class PathErrorTest : public FileTest, public ::testing::WithParamInterface<PathErrorCase> {};

TEST_P(PathErrorTest, BadPathsFailWithTheSystemsCode) {
    const PathErrorCase& c = GetParam();
    // Rows without a deviation run everywhere.
    if (c.wineDeviation != nullptr) SKIP_UNDER_WINE(c.wineDeviation);
    HANDLE h = CreateFileW(c.path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), c.error);
    // The same path is tried through GetFileAttributesW, which must fail as well.
    EXPECT_EQ(GetFileAttributesW(c.path.c_str()), INVALID_FILE_ATTRIBUTES);
    // GetFileAttributesW reports path-not-found, too-long and invalid-name failures with the same
    // code that CreateFileW gave. Any other expected code is mapped to ERROR_FILE_NOT_FOUND. For
    // C:\Nowhere\f.txt both calls give ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(GetLastError(), c.error == ERROR_PATH_NOT_FOUND || c.error == ERROR_FILENAME_EXCED_RANGE ||
                                      c.error == ERROR_INVALID_NAME
                                  ? c.error
                                  : ERROR_FILE_NOT_FOUND);
}

// In TooLong the prefix "C:\Data\" has 8 characters and the name has 252, for 260 in all. That
// reaches MAX_PATH and is one more than the 259 allowed for a file.
INSTANTIATE_TEST_SUITE_P(
    Paths, PathErrorTest,
    ::testing::Values(PathErrorCase{"MissingFolderOnTheWay", L"C:\\Nowhere\\f.txt", ERROR_PATH_NOT_FOUND},
                      PathErrorCase{"NoSuchDrive", L"Q:\\f.txt", ERROR_PATH_NOT_FOUND,
                                    "a path on a drive that does not exist fails with ERROR_FILE_NOT_FOUND"},
                      PathErrorCase{"InvalidCharacter", L"C:\\Data\\a<b.txt", ERROR_INVALID_NAME},
                      PathErrorCase{"Wildcard", L"C:\\Data\\*.txt", ERROR_INVALID_NAME},
                      PathErrorCase{"TooLong", L"C:\\Data\\" + std::wstring(252, L'n'), ERROR_FILENAME_EXCED_RANGE,
                                    "paths of MAX_PATH characters and more are used as any other"}),
    ByName());

TEST_F(FileTest, PathLengthLimitsOfFilesAndFolders) {
    // Files: up to 259 characters; folders: up to 248.
    const std::wstring folder = L"C:\\" + std::wstring(245, L'd');  // 248 characters
    // The folder path is "C:\" plus 245 characters, which is exactly the 248 allowed for a folder.
    ASSERT_TRUE(CreateDirectoryW(folder.c_str())) << GetLastError();
    // 248 for the folder, plus 1 for the backslash, plus 10 for the name, gives the 259-character
    // maximum for a file.
    const std::wstring longest = folder + L"\\" + std::wstring(10, L'f');  // 259 characters
    ASSERT_EQ(longest.size(), 259u);
    EXPECT_TRUE(Open(longest, GENERIC_WRITE, 0, CREATE_NEW));

    // Everything above this line runs on every system; only the over-limit checks below are
    // skipped under Wine.
    SKIP_UNDER_WINE("folders of more than 248 and files of MAX_PATH characters and more are created");
    // "C:\" plus 246 characters is 249, one more than a folder may have.
    EXPECT_FALSE(CreateDirectoryW((L"C:\\" + std::wstring(246, L'e')).c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
    // Adding "g" makes the path 260 characters, one more than a file may have.
    EXPECT_FALSE(Open(longest + L"g", GENERIC_WRITE, 0, CREATE_NEW));
    EXPECT_EQ(GetLastError(), ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(FileTest, DiskFullIsReportedAsSuch) {
    // fullDiskFile returns an empty string on systems with no always-full file, and the test is
    // skipped there.
    const std::wstring fullPath = fullDiskFile();
    if (fullPath.empty()) GTEST_SKIP() << "this system has no file whose disk is always full";
    auto full = Open(fullPath, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(full);
    // written starts at 7, so the check below shows that a failed write sets it to 0.
    DWORD written = 7;
    EXPECT_FALSE(WriteFile(full.get(), "x", 1, &written));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(written, 0u);
}

TEST_F(FileTest, HandlesRefuseWhatTheyWereNotOpenedFor) {
    Make(L"C:\\Data\\f.txt", "abc");
    // The file is opened for reading only, so writing through this handle must be refused.
    auto reader = Open(L"C:\\Data\\f.txt", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(reader);
    DWORD written = 0;
    EXPECT_FALSE(WriteFile(reader.get(), "x", 1, &written));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    std::int64_t position = 0;
    // Seeking to -1 from the start fails with its own code, not a general parameter error.
    EXPECT_FALSE(SetFilePointerEx(reader.get(), -1, &position, FILE_BEGIN));
    EXPECT_EQ(GetLastError(), ERROR_NEGATIVE_SEEK);

    char c = 0;
    DWORD read = 0;
    // Both a null handle and INVALID_HANDLE_VALUE count as invalid handles.
    EXPECT_FALSE(ReadFile(nullptr, &c, 1, &read));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_FALSE(ReadFile(INVALID_HANDLE_VALUE, &c, 1, &read));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    SKIP_UNDER_WINE("SetEndOfFile on a handle without write access fails with ERROR_INVALID_PARAMETER");
    EXPECT_FALSE(SetEndOfFile(reader.get()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileTest, SetEndOfFileCutsAtTheCurrentPosition) {
    auto file = Open(L"C:\\Data\\f.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_TRUE(file);
    Write(file.get(), "0123456789");
    // After 10 bytes the position is 10; moving -6 from the end puts it at 4.
    ASSERT_TRUE(SetFilePointerEx(file.get(), -6, nullptr, FILE_END));
    // Cutting at position 4 leaves "0123", size 4.
    ASSERT_TRUE(SetEndOfFile(file.get()));
    ASSERT_TRUE(FlushFileBuffers(file.get()));
    std::int64_t size = 0;
    ASSERT_TRUE(GetFileSizeEx(file.get(), &size));
    EXPECT_EQ(size, 4);
    // The handle is closed before readFile checks what remains on disk.
    file.reset();
    EXPECT_EQ(readFile(L"C:\\Data\\f.txt"), "0123");
}

// ---- identity ----------------------------------------------------------------------

TEST_F(FileTest, FileInformationTellsWhetherTwoPathsNameOneFile) {
    Make(L"C:\\Data\\One.txt", "12345");
    Make(L"C:\\Data\\two.txt", "x");
    // Opens with no access rights, every share flag and backup semantics, so the same helper works
    // on files and folders and does not clash with other opens.
    auto info = [](const std::wstring& path) {
        BY_HANDLE_FILE_INFORMATION i{};
        auto h = Open(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS);
        // EXPECT is used instead of ASSERT because gtest's ASSERT macros can only be used in
        // functions that return void, and this lambda returns a value.
        EXPECT_TRUE(h) << WideToUtf8(path);
        EXPECT_TRUE(GetFileInformationByHandle(h.get(), &i));
        return i;
    };
    const auto a = info(L"C:\\Data\\One.txt");
    // The ".." step and the different letter case resolve to the same file as a, so the volume
    // serial and the file index must match.
    const auto b = info(L"c:\\data\\..\\DATA\\one.TXT");
    const auto c = info(L"C:\\Data\\two.txt");
    EXPECT_EQ(a.dwVolumeSerialNumber, b.dwVolumeSerialNumber);
    EXPECT_EQ(a.nFileIndexHigh, b.nFileIndexHigh);
    EXPECT_EQ(a.nFileIndexLow, b.nFileIndexLow);
    // A different file must differ in at least one half of its file index.
    EXPECT_TRUE(a.nFileIndexLow != c.nFileIndexLow || a.nFileIndexHigh != c.nFileIndexHigh);
    // 5 is the length of "12345". nFileSizeLow is enough because the high half is zero for so
    // small a file.
    EXPECT_EQ(a.nFileSizeLow, 5u);
    EXPECT_EQ(a.nNumberOfLinks, 1u);
    // A new file reports ARCHIVE alone, not NORMAL.
    EXPECT_EQ(a.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);

    const auto folder = info(L"C:\\Data");
    EXPECT_EQ(folder.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY, FILE_ATTRIBUTE_DIRECTORY);
}

TEST_F(FileTest, FoldersOpenOnlyWithBackupSemantics) {
    // A folder opened without FILE_FLAG_BACKUP_SEMANTICS is refused with ERROR_ACCESS_DENIED.
    EXPECT_FALSE(Open(L"C:\\Data", GENERIC_READ, FILE_SHARE_READ));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    auto folder = Open(L"C:\\Data", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS);
    ASSERT_TRUE(folder);
    char c = 0;
    DWORD read = 0;
    // The folder handle opens, but reading bytes from it fails.
    EXPECT_FALSE(ReadFile(folder.get(), &c, 1, &read));
}

// ---- attributes ------------------------------------------------------------------

TEST_F(FileTest, AttributesOfNewFilesFoldersAndForeignFiles) {
    Make(L"C:\\Data\\new.txt", "");
    // Make passes FILE_ATTRIBUTE_NORMAL, yet the new file reads back as ARCHIVE only.
    EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\new.txt"), FILE_ATTRIBUTE_ARCHIVE);
    Make(L"C:\\Data\\hidden.txt", "", FILE_ATTRIBUTE_HIDDEN);
    // A requested attribute is added to ARCHIVE; it does not replace it.
    EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\hidden.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(GetFileAttributesW(L"C:\\Data"), FILE_ATTRIBUTE_DIRECTORY);
    // A successful GetFileAttributesW sets the last error to ERROR_SUCCESS.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
}

TEST_F(FileTest, SetAttributesRoundTripsAndNormalClearsThem) {
    Make(L"C:\\Data\\f.txt", "");
    EXPECT_FALSE(SetFileAttributesW(L"C:\\Data\\missing.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    // The four attributes set here must all be read back exactly, through a path spelled in other
    // letter case.
    const DWORD dos = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;
    ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\f.txt", dos));
    EXPECT_EQ(GetFileAttributesW(L"c:\\data\\F.TXT"), dos);

    SKIP_UNDER_WINE("no not-content-indexed attribute is kept, every file reads as archive, and folders keep no "
                    "read-only attribute");
    const DWORD all = dos | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\f.txt", all));
    EXPECT_EQ(GetFileAttributesW(L"c:\\data\\F.TXT"), all);
    // Setting NORMAL clears every other attribute, and the file then reads back as NORMAL.
    ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\f.txt", FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\f.txt"), FILE_ATTRIBUTE_NORMAL);

    // A folder can be made read-only; it reads back with DIRECTORY added.
    ASSERT_TRUE(SetFileAttributesW(L"C:\\Data", FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(GetFileAttributesW(L"C:\\Data"), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY);
}

TEST_F(FileTest, ModifyingAFileSetsItsArchiveAttribute) {
    Make(L"C:\\Data\\f.txt", "abc");
    // Setting HIDDEN alone clears the ARCHIVE bit that Make left on the file.
    ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\f.txt", FILE_ATTRIBUTE_HIDDEN));
    SKIP_UNDER_WINE("every file reads as archive, whatever was set");
    {
        // Reading the file must not set ARCHIVE again; the block closes the handle before the
        // check.
        auto file = Open(L"C:\\Data\\f.txt", GENERIC_READ, FILE_SHARE_READ);
        ReadAll(file.get());
    }
    EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\f.txt"), FILE_ATTRIBUTE_HIDDEN);
    {
        // A write sets ARCHIVE again, and the block closes the handle before the attribute is
        // read.
        auto file = Open(L"C:\\Data\\f.txt", GENERIC_WRITE);
        Write(file.get(), "x");
    }
    EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\f.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
}

// ---- read-only is honoured ---------------------------------------------------------

struct ReadOnlyCase {
    const char* name;
    // Performs one change to ro.txt and returns whether it succeeded. It is called twice per test,
    // first while ro.txt is read-only and then after the attribute is cleared.
    std::function<bool()> attempt;
    const char* wineDeviation = nullptr;  // how Wine lets the attempt through
};

class ReadOnlyTest : public FileTest, public ::testing::WithParamInterface<ReadOnlyCase> {};

TEST_P(ReadOnlyTest, ChangingAReadOnlyFileIsDeniedUntilTheAttributeIsCleared) {
    // Rows with a deviation are skipped only under Wine; the others run everywhere.
    if (GetParam().wineDeviation != nullptr) SKIP_UNDER_WINE(GetParam().wineDeviation);
    Make(L"C:\\Data\\ro.txt", "keep");
    // other.txt is the source for the move and copy rows.
    Make(L"C:\\Data\\other.txt", "other");
    ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\ro.txt", FILE_ATTRIBUTE_READONLY));
    // The failed attempt must leave the last error at ERROR_ACCESS_DENIED and the content still
    // "keep".
    EXPECT_FALSE(GetParam().attempt());
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(readFile(L"C:\\Data\\ro.txt"), "keep");

    ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\ro.txt", FILE_ATTRIBUTE_NORMAL));
    // The same attempt succeeding once the attribute is cleared shows that the attribute alone
    // caused the refusal.
    EXPECT_TRUE(GetParam().attempt()) << GetLastError();
}

// Wine keeps read-only as the host file's missing write permission, which
// does not stop the root user the prefix runs as.
constexpr const char* kReadOnlyIsAPermission =
    "a read-only file is opened for writing and replaced by a copy when the prefix runs as root";

// Opens ro.txt with the given access and disposition and no sharing, and closes it at once on
// success so that it does not block the test's later steps.
bool TryOpen(DWORD access, DWORD disposition) {
    HANDLE h = CreateFileW(L"C:\\Data\\ro.txt", access, 0, disposition, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// Each row tries one kind of change to ro.txt: writing to it, truncating it, deleting it, or
// replacing it through a move or copy from other.txt.
INSTANTIATE_TEST_SUITE_P(
    Operations, ReadOnlyTest,
    ::testing::Values(
        ReadOnlyCase{"OpenForWriting", [] { return TryOpen(GENERIC_WRITE, OPEN_EXISTING); }, kReadOnlyIsAPermission},
        ReadOnlyCase{"CreateAlways", [] { return TryOpen(GENERIC_READ | GENERIC_WRITE, CREATE_ALWAYS); },
                     kReadOnlyIsAPermission},
        ReadOnlyCase{"TruncateExisting", [] { return TryOpen(GENERIC_WRITE, TRUNCATE_EXISTING); },
                     kReadOnlyIsAPermission},
        ReadOnlyCase{"Delete", [] { return DeleteFileW(L"C:\\Data\\ro.txt"); }},
        ReadOnlyCase{"ReplaceByMove",
                     [] { return MoveFileExW(L"C:\\Data\\other.txt", L"C:\\Data\\ro.txt", MOVEFILE_REPLACE_EXISTING); },
                     "MoveFileExW with MOVEFILE_REPLACE_EXISTING replaces a read-only file"},
        ReadOnlyCase{"ReplaceByCopy", [] { return CopyFileW(L"C:\\Data\\other.txt", L"C:\\Data\\ro.txt", false); },
                     kReadOnlyIsAPermission}),
    ByName());

TEST_F(FileTest, ReadOnlyFilesCanStillBeReadAndRenamed) {
    Make(L"C:\\Data\\ro.txt", "keep");
    ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\ro.txt", FILE_ATTRIBUTE_READONLY));
    {
        // Read-only still allows opening the file for reading.
        auto file = Open(L"C:\\Data\\ro.txt", GENERIC_READ, FILE_SHARE_READ);
        ASSERT_TRUE(file);
        EXPECT_EQ(ReadAll(file.get()), "keep");
    }
    // Renaming a read-only file is allowed, and the attribute moves with the file.
    ASSERT_TRUE(MoveFileExW(L"C:\\Data\\ro.txt", L"C:\\Data\\moved.txt", 0));
    EXPECT_NE(GetFileAttributesW(L"C:\\Data\\moved.txt") & FILE_ATTRIBUTE_READONLY, 0u);
    SKIP_UNDER_WINE("every file reads as archive, whatever was set");
    EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\moved.txt"), FILE_ATTRIBUTE_READONLY);
}

TEST_F(FileTest, ReplacingAHiddenFileNeedsTheHiddenAttribute) {
    Make(L"C:\\Data\\h.txt", "h", FILE_ATTRIBUTE_HIDDEN);
    // When the file is replaced with CREATE_ALWAYS and FILE_ATTRIBUTE_HIDDEN, the open succeeds
    // and sets ERROR_ALREADY_EXISTS.
    HANDLE h = CreateFileW(L"C:\\Data\\h.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_HIDDEN);
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);

    SKIP_UNDER_WINE("CREATE_ALWAYS with FILE_ATTRIBUTE_NORMAL replaces a hidden file");
    // Leaving out HIDDEN when replacing a hidden file is refused.
    EXPECT_FALSE(Open(L"C:\\Data\\h.txt", GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

// ---- sharing -----------------------------------------------------------------------

struct ShareCase {
    const char* name;
    // An access of 0 opens the file for queries only, without read or write rights.
    DWORD firstAccess, firstShare, secondAccess, secondShare;
    bool secondOpens;
};

class ShareTest : public FileTest, public ::testing::WithParamInterface<ShareCase> {};

TEST_P(ShareTest, ConflictingOpensFailWithSharingViolation) {
    const ShareCase& c = GetParam();
    Make(L"C:\\Data\\s.txt", "s");
    // The first open must succeed for the row to test anything.
    auto first = Open(L"C:\\Data\\s.txt", c.firstAccess, c.firstShare);
    ASSERT_TRUE(first);
    // The second path is spelled differently, so sharing is checked per file, not per spelling of
    // its name.
    auto second = Open(L"c:\\DATA\\S.txt", c.secondAccess, c.secondShare);
    EXPECT_EQ(static_cast<bool>(second), c.secondOpens);
    if (!c.secondOpens) {
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        // Closing the first handle must let the very same second open succeed, which shows that
        // the violation came from the first handle.
        first.reset();
        EXPECT_TRUE(Open(L"C:\\Data\\s.txt", c.secondAccess, c.secondShare)) << "after the first closed";
    }
}

// Short names keep each table row on one line; they are used only in the table below.
constexpr DWORD R = GENERIC_READ, W = GENERIC_WRITE, SR = FILE_SHARE_READ, SW = FILE_SHARE_WRITE;

// For example, in WriterAfterReaderNotSharingWrite the reader shares only reading, so a writer is
// refused. In ReaderRefusingTheWriterAlreadyThere the new reader's share mode leaves out writing
// while a writer is open, so it is refused too. Opens with access 0 clash with neither.
INSTANTIATE_TEST_SUITE_P(
    Modes, ShareTest,
    ::testing::Values(ShareCase{"ReadersSharingRead", R, SR, R, SR, true},
                      ShareCase{"WriterAfterReaderNotSharingWrite", R, SR, W, SR | SW, false},
                      ShareCase{"ReaderAfterExclusiveWriter", W, 0, R, SR | SW, false},
                      ShareCase{"WriterAfterReaderSharingWrite", R, SR | SW, W, SR | SW, true},
                      ShareCase{"ReaderRefusingTheWriterAlreadyThere", W, SR | SW, R, SR, false},
                      ShareCase{"QueryAfterExclusiveWriter", W, 0, 0, 0, true},
                      ShareCase{"WriterAfterExclusiveQuery", 0, 0, W, 0, true}),
    ByName());

TEST_F(FileTest, DeletingOrMovingAnOpenFileNeedsShareDelete) {
    Make(L"C:\\Data\\a.txt", "a");
    {
        // Sharing read and write but not delete blocks both deleting and moving the file while
        // this handle is open.
        auto open = Open(L"C:\\Data\\a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_FALSE(DeleteFileW(L"C:\\Data\\a.txt"));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
        EXPECT_FALSE(MoveFileExW(L"C:\\Data\\a.txt", L"C:\\Data\\b.txt", 0));
        EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    }
    // With FILE_SHARE_DELETE, the move and the delete succeed even while this handle is still
    // open.
    auto open = Open(L"C:\\Data\\a.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
    EXPECT_TRUE(MoveFileExW(L"C:\\Data\\a.txt", L"C:\\Data\\b.txt", 0));
    EXPECT_TRUE(DeleteFileW(L"C:\\Data\\b.txt"));
}

// ---- deleting, moving, copying --------------------------------------------------

TEST_F(FileTest, DeleteFileErrors) {
    // A missing file fails with ERROR_FILE_NOT_FOUND, but a missing folder on the way fails with
    // ERROR_PATH_NOT_FOUND.
    EXPECT_FALSE(DeleteFileW(L"C:\\Data\\missing.txt"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(DeleteFileW(L"C:\\Nowhere\\missing.txt"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // DeleteFileW on a folder is refused with ERROR_ACCESS_DENIED.
    EXPECT_FALSE(DeleteFileW(L"C:\\Data"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    Make(L"C:\\Data\\f.txt", "");
    // A successful delete, even when the name is given in other letter case, sets ERROR_SUCCESS.
    EXPECT_TRUE(DeleteFileW(L"c:\\data\\F.txt"));
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_FALSE(Exists(L"C:\\Data\\f.txt"));
}

TEST_F(FileTest, MoveRenamesAndReplacesOnlyWhenAsked) {
    Make(L"C:\\Data\\a.txt", "A", FILE_ATTRIBUTE_HIDDEN);
    Make(L"C:\\Data\\b.txt", "B");
    // Without MOVEFILE_REPLACE_EXISTING an existing target is kept and the move fails.
    EXPECT_FALSE(MoveFileExW(L"C:\\Data\\a.txt", L"C:\\Data\\b.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_EQ(readFile(L"C:\\Data\\b.txt"), "B");

    ASSERT_TRUE(MoveFileExW(L"C:\\Data\\a.txt", L"C:\\Data\\b.txt", MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    EXPECT_FALSE(Exists(L"C:\\Data\\a.txt"));
    EXPECT_EQ(readFile(L"C:\\Data\\b.txt"), "A");
    // The replacing file brings its own attributes (HIDDEN and ARCHIVE) to b.txt.
    EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\b.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);

    EXPECT_FALSE(MoveFileExW(L"C:\\Data\\a.txt", L"C:\\Data\\c.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(MoveFileExW(L"C:\\Data\\b.txt", L"C:\\Nowhere\\c.txt", 0));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    // A file cannot replace a folder, even when replacing is allowed.
    EXPECT_FALSE(MoveFileExW(L"C:\\Data\\b.txt", L"C:\\Data", MOVEFILE_REPLACE_EXISTING));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST_F(FileTest, MoveCanChangeOnlyTheLetterCase) {
    Make(L"C:\\Data\\name.txt", "n");
    // Renaming to the same name in other letter case counts as a rename, not as a clash with an
    // existing file.
    ASSERT_TRUE(MoveFileExW(L"C:\\Data\\name.txt", L"C:\\Data\\NAME.TXT", 0)) << GetLastError();
    EXPECT_EQ(readFile(L"C:\\Data\\NAME.TXT"), "n");
    SKIP_UNDER_WINE("a move to the same name in other letter case succeeds but keeps the old spelling");
    // The host file name takes the new spelling.
    EXPECT_EQ(host(L"C:\\Data\\name.txt").filename(), "NAME.TXT");
}

TEST_F(FileTest, MoveTakesFoldersWithTheirContents) {
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Data\\Sub"));
    Make(L"C:\\Data\\Sub\\f.txt", "f");
    // Moving a folder takes the files inside it along.
    ASSERT_TRUE(MoveFileW(L"C:\\Data\\Sub", L"C:\\Moved"));
    EXPECT_EQ(readFile(L"C:\\Moved\\f.txt"), "f");
    EXPECT_FALSE(Exists(L"C:\\Data\\Sub"));
}

TEST_F(FileTest, CopyKeepsContentsAndAttributes) {
    Make(L"C:\\Data\\src.txt", "content", FILE_ATTRIBUTE_HIDDEN);
    // true means the copy fails if the target exists; dst.txt is new here.
    ASSERT_TRUE(CopyFileW(L"C:\\Data\\src.txt", L"C:\\Data\\dst.txt", true));
    EXPECT_EQ(readFile(L"C:\\Data\\dst.txt"), "content");
    // The copy takes the source's HIDDEN attribute alongside ARCHIVE.
    EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\dst.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(readFile(L"C:\\Data\\src.txt"), "content");
}

TEST_F(FileTest, CopyOverwritesOnlyWhenAllowed) {
    Make(L"C:\\Data\\src.txt", "new", FILE_ATTRIBUTE_HIDDEN);
    Make(L"C:\\Data\\dst.txt", "old", FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    EXPECT_FALSE(CopyFileW(L"C:\\Data\\src.txt", L"C:\\Data\\dst.txt", true));
    // With fail-if-exists set, an existing target is kept and the copy fails with
    // ERROR_FILE_EXISTS.
    EXPECT_EQ(GetLastError(), ERROR_FILE_EXISTS);
    EXPECT_EQ(readFile(L"C:\\Data\\dst.txt"), "old");

    ASSERT_TRUE(CopyFileW(L"C:\\Data\\src.txt", L"C:\\Data\\dst.txt", false));
    EXPECT_EQ(readFile(L"C:\\Data\\dst.txt"), "new");

    EXPECT_FALSE(CopyFileW(L"C:\\Data\\missing.txt", L"C:\\Data\\x.txt", false));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // Copying a file onto itself under another spelling fails with a sharing violation and leaves
    // the source as it was.
    EXPECT_FALSE(CopyFileW(L"C:\\Data\\src.txt", L"C:\\Data\\SRC.txt", false));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    EXPECT_EQ(readFile(L"C:\\Data\\src.txt"), "new");

    SKIP_UNDER_WINE("a copy over an existing file keeps that file's attributes instead of taking the source's");
    // The replaced file's attributes give way to the source's.
    EXPECT_EQ(GetFileAttributesW(L"C:\\Data\\dst.txt"), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE);
}

// ---- folders -----------------------------------------------------------------------

TEST_F(FileTest, FolderCreationAndRemovalErrors) {
    // Creating a folder that already exists fails with ERROR_ALREADY_EXISTS.
    EXPECT_FALSE(CreateDirectoryW(L"C:\\Data"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(L"C:\\Nowhere\\Sub"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    ASSERT_TRUE(CreateDirectoryW(L"C:\\Data\\Sub"));
    Make(L"C:\\Data\\Sub\\f.txt", "");
    // A folder that still holds a file cannot be removed.
    EXPECT_FALSE(RemoveDirectoryW(L"C:\\Data\\Sub"));
    EXPECT_EQ(GetLastError(), ERROR_DIR_NOT_EMPTY);
    // RemoveDirectoryW on a file fails with ERROR_DIRECTORY, not with access denied.
    EXPECT_FALSE(RemoveDirectoryW(L"C:\\Data\\Sub\\f.txt"));
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    EXPECT_FALSE(RemoveDirectoryW(L"C:\\Data\\Missing"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    ASSERT_TRUE(DeleteFileW(L"C:\\Data\\Sub\\f.txt"));
    // Once the folder is empty it is removed, even when its name is given in other letter case.
    EXPECT_TRUE(RemoveDirectoryW(L"c:\\data\\SUB"));
    EXPECT_FALSE(Exists(L"C:\\Data\\Sub"));
}

TEST_F(FileTest, AReadOnlyFolderIsRemovedOnlyOnceTheAttributeIsCleared) {
    SKIP_UNDER_WINE("SetFileAttributesW succeeds on a folder without keeping its read-only attribute");
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Data\\Sub"));
    ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\Sub", FILE_ATTRIBUTE_READONLY));
    // The read-only attribute alone blocks removing an empty folder.
    EXPECT_FALSE(RemoveDirectoryW(L"C:\\Data\\Sub"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_TRUE(SetFileAttributesW(L"C:\\Data\\Sub", FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(RemoveDirectoryW(L"c:\\data\\SUB"));
    EXPECT_FALSE(Exists(L"C:\\Data\\Sub"));
}

// ---- temporary files ---------------------------------------------------------------

TEST_F(FileTest, TempPathHasATrailingBackslashAndReportsTheSizeNeeded) {
    wchar_t buffer[MAX_PATH];
    // The return value is the length without the terminating null character.
    const DWORD length = GetTempPathW(MAX_PATH, buffer);
    ASSERT_GT(length, 0u);
    const std::wstring path(buffer, length);
    EXPECT_EQ(path.back(), L'\\');
    EXPECT_EQ(std::wcslen(buffer), length);
    EXPECT_TRUE(PathIsDirectoryW(buffer));

    wchar_t small[4] = {L'x', L'x', L'x', L'\0'};
    // From a 4-character buffer the call returns length + 1, the size needed including the null
    // character, and sets ERROR_INSUFFICIENT_BUFFER. A 20-character path gives 21.
    EXPECT_EQ(GetTempPathW(4, small), length + 1);
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // A buffer of exactly length + 1 is enough, and the call then returns the length.
    EXPECT_EQ(GetTempPathW(length + 1, buffer), length);
}

TEST_F(FileTest, TempPathFailsWhenThereIsNone) {
    // The test changes the machine's settings, so it runs only where the settings belong to the
    // test.
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    ASSERT_TRUE(setSetting("temp", "none"));
    wchar_t buffer[MAX_PATH];
    // With the temp setting at "none", the call returns 0 and leaves some failure code.
    EXPECT_EQ(GetTempPathW(MAX_PATH, buffer), 0u);
    EXPECT_NE(GetLastError(), ERROR_SUCCESS);
}

TEST_F(FileTest, TempFileNamesAreCreatedUniqueAndFollowTheScheme) {
    wchar_t first[MAX_PATH] = {};
    wchar_t second[MAX_PATH] = {};
    // The folder is given here without a trailing backslash, and with one on the next call; both
    // must work.
    const unsigned int a = GetTempFileNameW(L"C:\\Data", L"quillon", 0, first);
    const unsigned int b = GetTempFileNameW(L"C:\\Data\\", L"quillon", 0, second);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(std::wstring(first), std::wstring(second));
    // Windows documents the name both as ...TMP and as ...tmp, and compares
    // names without regard to case: their letter case is no promise.
    const std::wregex scheme(LR"(C:\\Data\\qui[0-9A-F]{1,4}\.TMP)", std::regex_constants::icase);
    EXPECT_TRUE(std::regex_match(first, scheme)) << WideToUtf8(first);
    EXPECT_TRUE(std::regex_match(second, scheme)) << WideToUtf8(second);
    // A call with a unique number of 0 creates the file, and it exists empty with ARCHIVE.
    EXPECT_EQ(GetFileAttributesW(first), FILE_ATTRIBUTE_ARCHIVE);
    EXPECT_EQ(readFile(first), "");
}

TEST_F(FileTest, TempFileNameWithAGivenNumberOnlyFormsTheName) {
    wchar_t name[MAX_PATH] = {};
    // A non-zero number only forms the name. Of 0x1234A, only the low 16 bits, 0x234A, appear in
    // the name.
    const unsigned int number = GetTempFileNameW(L"C:\\Data", L"qu", 0x1234A, name);
    // Only the low 16 bits form the name; its letter case is no promise.
    EXPECT_TRUE(EqualsIgnoreCase(name, L"C:\\Data\\qu234A.TMP")) << WideToUtf8(name);
    // With a given number, no file is created.
    EXPECT_FALSE(Exists(name));
    SKIP_UNDER_WINE("GetTempFileNameW returns only the low 16 bits of the number it was given");
    // The function returns the full number it was given, 0x1234A.
    EXPECT_EQ(number, 0x1234Au);
}

TEST_F(FileTest, TempFileNameErrors) {
    wchar_t name[MAX_PATH] = {};
    // A missing folder fails with ERROR_DIRECTORY rather than a not-found code.
    EXPECT_EQ(GetTempFileNameW(L"C:\\Missing", L"qu", 0, name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_DIRECTORY);
    SKIP_UNDER_WINE("a folder path longer than MAX_PATH - 14 characters fails as a missing folder, not with "
                    "ERROR_BUFFER_OVERFLOW");
    // MAX_PATH - 14 - 2 is 244, and with "C:\" the path is 247 characters, one more than the 246
    // (MAX_PATH - 14) that a folder path may have here.
    const std::wstring tooLong = L"C:\\" + std::wstring(MAX_PATH - 14 - 2, L'x');  // 247 characters
    EXPECT_EQ(GetTempFileNameW(tooLong.c_str(), L"qu", 0, name), 0u);
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
}

// ---- listing folders ---------------------------------------------------------------

class FindTest : public FileTest {
protected:
    void SetUp() override {
        // Files are made in the order b, a, noext, and then the folder Sub. The listings below
        // expect a, b, noext, Sub, which is alphabetical without regard to case, not the order of
        // creation.
        FileTest::SetUp();
        Make(L"C:\\Data\\b.TXT", "12345");
        Make(L"C:\\Data\\a.txt", "", FILE_ATTRIBUTE_HIDDEN);
        Make(L"C:\\Data\\noext", "");
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Data\\Sub"));
    }

    // Names found by a pattern, in the order given; empty when the search fails.
    static std::vector<std::wstring> Names(const std::wstring& pattern) {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(pattern.c_str(), &data);
        if (find == INVALID_HANDLE_VALUE) return names;
        // do-while keeps the entry that FindFirstFileW already filled in before asking for more.
        do names.emplace_back(data.cFileName);
        while (FindNextFileW(find, &data));
        // The loop must end because there are no more entries, not because of some other failure.
        EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
        EXPECT_TRUE(FindClose(find));
        return names;
    }
};

TEST_F(FindTest, PatternsMatchWithoutRegardToCase) {
    using V = std::vector<std::wstring>;
    // "*" also lists "." and ".."; "Sub" sorts after "noext" despite its capital letter.
    EXPECT_EQ(Names(L"C:\\Data\\*"), (V{L".", L"..", L"a.txt", L"b.TXT", L"noext", L"Sub"}));
    // "*.*" matches "noext" too, even though it has no dot in its name.
    EXPECT_EQ(Names(L"C:\\Data\\*.*"), (V{L".", L"..", L"a.txt", L"b.TXT", L"noext", L"Sub"}));
    EXPECT_EQ(Names(L"c:\\data\\*.txt"), (V{L"a.txt", L"b.TXT"}));
    // "?" stands for exactly one character, so "?.t*" matches the one-letter names whose extension
    // starts with t.
    EXPECT_EQ(Names(L"C:\\Data\\?.t*"), (V{L"a.txt", L"b.TXT"}));
    // An exact name in other letter case finds the file under its stored spelling, b.TXT.
    EXPECT_EQ(Names(L"C:\\Data\\B.txt"), (V{L"b.TXT"}));
    const V root = Names(L"C:\\*");
    // The root folder lists no "." entry.
    EXPECT_EQ(std::count(root.begin(), root.end(), L"."), 0);
    EXPECT_EQ(std::count(root.begin(), root.end(), L"Data"), 1);
}

TEST_F(FindTest, EntriesCarryAttributesAndSize) {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(L"C:\\Data\\b.txt", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    // 5 is the length of "12345"; the high half is zero for so small a file.
    EXPECT_EQ(data.nFileSizeLow, 5u);
    EXPECT_EQ(data.nFileSizeHigh, 0u);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_ARCHIVE);
    FindClose(find);

    // The lower-case "s*" matches the folder Sub, the only name starting with s.
    find = FindFirstFileW(L"C:\\Data\\s*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);
}

TEST_F(FindTest, FailedSearches) {
    WIN32_FIND_DATAW data;
    // A pattern that matches nothing fails with ERROR_FILE_NOT_FOUND, the same as a missing single
    // name.
    EXPECT_EQ(FindFirstFileW(L"C:\\Data\\*.doc", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FindFirstFileW(L"C:\\Data\\none.txt", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing folder gives ERROR_PATH_NOT_FOUND instead.
    EXPECT_EQ(FindFirstFileW(L"C:\\Missing\\*", &data), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
    EXPECT_FALSE(FindNextFileW(INVALID_HANDLE_VALUE, &data));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

// ---- drives ------------------------------------------------------------------------

bool HasDrive(DWORD drives, wchar_t letter) { return (drives & (DWORD{1} << (letter - L'A'))) != 0; }

// A drive is in the mask exactly when paths on it can be used.
void ExpectDrivesAgreeWithPaths(DWORD drives) {
    // Each of the 26 letters is checked, so a drive missing from the mask must also have no root
    // folder.
    for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
        const std::wstring root{letter, L':', L'\\'};
        EXPECT_EQ(HasDrive(drives, letter), PathIsDirectoryW(root.c_str())) << WideToUtf8(root);
    }
}

TEST_F(FileTest, LogicalDrivesAreTheDrivesWhosePathsExist) {
    // ERROR_INVALID_PARAMETER is a marker here; seeing ERROR_SUCCESS afterwards proves the call
    // clears the last error.
    SetLastError(ERROR_INVALID_PARAMETER);
    const DWORD drives = GetLogicalDrives();
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_TRUE(HasDrive(drives, L'C'));
    // Only the 26 bits for A to Z may be set.
    EXPECT_EQ(drives >> 26, 0u);
    ExpectDrivesAgreeWithPaths(drives);
}

TEST_F(FileTest, ANewDriveIsALogicalDriveAtOnce) {
    // Adding a drive changes the machine's settings, so the test runs only where the settings
    // belong to the test.
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    const DWORD before = GetLogicalDrives();
    EXPECT_FALSE(HasDrive(before, L'D'));
    // Setting a folder on drive D must make D a logical drive straight away.
    ASSERT_TRUE(setSetting("folder.common_documents", "D:\\Shared Docs"));
    const DWORD after = GetLogicalDrives();
    EXPECT_TRUE(HasDrive(after, L'D'));
    // Bit 3 is drive D; apart from that bit, the mask must be the same as before.
    EXPECT_EQ(after & ~(DWORD{1} << 3), before);
    ExpectDrivesAgreeWithPaths(after);
}

// ---- fault injection ---------------------------------------------------------------

struct FaultCase {
    const char* name;
    // The operation that the fault is registered for; call performs one such operation on a file
    // under C:\Data.
    faults::Operation operation;
    std::function<bool()> call;
};

class FaultTest : public FileTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FaultTest, AnInjectedFaultFailsTheCallWithItsError) {
    Make(L"C:\\Data\\f.txt", "f");
    // The fault is limited to paths under C:\Data. With 1 as its count, the first matching call
    // fails with ERROR_WRITE_FAULT.
    faults::Add({GetParam().operation, 1, ERROR_WRITE_FAULT, L"C:\\Data"});
    EXPECT_FALSE(GetParam().call());
    EXPECT_EQ(GetLastError(), ERROR_WRITE_FAULT);
    // The failed call must leave the file's content untouched.
    EXPECT_EQ(readFile(L"C:\\Data\\f.txt"), "f");
    // The same call made a second time goes through, so the fault is used up after one failure.
    EXPECT_TRUE(GetParam().call()) << "only the first matching call fails; error " << GetLastError();
}

bool OpenAndClose(const wchar_t* path, DWORD access, DWORD disposition) {
    // FILE_SHARE_READ lets this open coexist with other readers of the same file.
    HANDLE h = CreateFileW(path, access, FILE_SHARE_READ, disposition, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// The Create row opens an existing file, so a FileCreate fault also covers plain opens. The Move
// row moves f.txt onto its own name, which must succeed once the fault is used.
INSTANTIATE_TEST_SUITE_P(
    Operations, FaultTest,
    ::testing::Values(
        FaultCase{"Create", faults::Operation::FileCreate,
                  [] { return OpenAndClose(L"C:\\Data\\f.txt", GENERIC_READ, OPEN_EXISTING); }},
        FaultCase{"Copy", faults::Operation::FileCopy,
                  [] { return CopyFileW(L"C:\\Data\\f.txt", L"C:\\Data\\g.txt", false); }},
        FaultCase{"Move", faults::Operation::FileMove,
                  [] { return MoveFileExW(L"C:\\Data\\f.txt", L"C:\\Data\\f.txt", 0); }},
        FaultCase{"FolderCreate", faults::Operation::FolderCreate, [] { return CreateDirectoryW(L"C:\\Data\\New"); }},
        FaultCase{"SetAttributes", faults::Operation::SetAttributes,
                  [] { return SetFileAttributesW(L"C:\\Data\\f.txt", FILE_ATTRIBUTE_ARCHIVE); }},
        FaultCase{"TempFileName", faults::Operation::TempFileName,
                  [] {
                      wchar_t name[MAX_PATH];
                      return GetTempFileNameW(L"C:\\Data", L"qu", 0, name) != 0;
                  }}),
    ByName());

TEST_F(FileTest, FaultsReachDeletesAndFolderRemovalOnlyBelowTheirPrefix) {
    Make(L"C:\\Data\\f.txt", "");
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Other"));
    // A count of 0 still fails the first matching call. The path "c:/data/f.txt" matches the
    // prefix C:\Data despite its other letter case and forward slashes.
    faults::Add({faults::Operation::FileDelete, 0, ERROR_ACCESS_DENIED, L"C:\\Data"});
    faults::Add({faults::Operation::FolderRemove, 0, ERROR_SHARING_VIOLATION, L"C:\\Other"});
    EXPECT_FALSE(DeleteFileW(L"c:/data/f.txt"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(Exists(L"C:\\Data\\f.txt"));
    EXPECT_FALSE(RemoveDirectoryW(L"C:\\Other"));
    EXPECT_EQ(GetLastError(), ERROR_SHARING_VIOLATION);
    // Clear drops the remaining faults, so the removal that failed before now succeeds.
    faults::Clear();
    EXPECT_TRUE(RemoveDirectoryW(L"C:\\Other"));
}

TEST_F(FileTest, ReadAndWriteFaultsCountCallsOnTheHandlesPath) {
    auto file = Open(L"C:\\Data\\f.txt", GENERIC_READ | GENERIC_WRITE, 0, CREATE_NEW);
    ASSERT_TRUE(file);
    // The write fault matches the file's own path with count 2, and the read fault matches through
    // the folder prefix with count 1.
    faults::Add({faults::Operation::FileWrite, 2, ERROR_DISK_FULL, L"C:\\Data\\f.txt"});
    faults::Add({faults::Operation::FileRead, 1, ERROR_CRC, L"C:\\Data"});
    DWORD done = 0;
    EXPECT_TRUE(WriteFile(file.get(), "a", 1, &done));
    // The second write fails with done set to 0. The third write then lands at offset 1, so the
    // file holds "ac".
    EXPECT_FALSE(WriteFile(file.get(), "b", 1, &done));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(done, 0u);
    EXPECT_TRUE(WriteFile(file.get(), "c", 1, &done));
    ASSERT_TRUE(SetFilePointerEx(file.get(), 0, nullptr, FILE_BEGIN));
    char buffer[4];
    // The first read fails with ERROR_CRC without moving the position, so ReadAll still reads "ac"
    // from the start.
    EXPECT_FALSE(ReadFile(file.get(), buffer, sizeof buffer, &done));
    EXPECT_EQ(GetLastError(), ERROR_CRC);
    EXPECT_EQ(ReadAll(file.get()), "ac");
}

}  // namespace
