// How an extraction fails: data that do not match the directory, lying
// directories, disk errors, files that do not read back as written. Each
// failure is reported once, with one code and one path.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "package/compress_error.h"
#include "package/package_reader.h"
#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "platform/path.h"
#include "tests/package/package_fixture.h"
#include "tests/support/dacl_text.h"

namespace {

using namespace package_testing;
using package::compress_errc;
using package::notification;

// Wraps a Win32 error number in the system category, so it compares equal to the code the reader
// reports for a disk or sharing fault.
std::error_code SystemCode(platform::DWORD code) { return {static_cast<int>(code), std::system_category()}; }

// --- Data that do not match the directory ---

TEST_F(ExtractTest, OneByteMoreAnnouncedFailsAfterEveryCompleteFile) {
    // The directory announces ten data bytes ("alpha" plus "beta!"), but only the nine of
    // "alphabeta" follow, so the stream ends one byte before b.txt is complete.
    const auto announced = std::vector{Entry(L"a.txt", L"<InstallPath>", BytesOf("alpha")),
                                       Entry(L"b.txt", L"<InstallPath>", BytesOf("beta!"))};
    const Bytes data = BytesOf("alphabeta");  // b.txt lacks its last byte
    // The header and the data are joined by hand rather than built together, which lets the
    // directory and the data disagree.
    EXPECT_FALSE(Extract(Compressed(Concat(pkgwriter::BuildHeader(announced), data))));

    // The stream running out inside b.txt is reported as unexpected_error against b.txt's target,
    // not against the package as a whole.
    EXPECT_EQ(TheError().code, make_error_code(compress_errc::unexpected_error));
    EXPECT_EQ(TheError().path, Target(kInstall, L"b.txt"));
    EXPECT_EQ(readFile(Target(kInstall, L"a.txt")), "alpha");
    // a.txt was complete and checked, so it got its file-end; b.txt never gets one.
    ASSERT_EQ(Of(kFileEnd).size(), 1u);
    // What was written stays: the caller undoes it.
    EXPECT_EQ(readFile(Target(kInstall, L"b.txt")), "beta");
    // The last progress stays below the announced total because the tenth data byte never arrived.
    EXPECT_LT(Of(kProgress).back().first, Of(kProgress).back().second);
}

// One surplus byte after a complete stream: every entry ends normally and the run fails only on
// the extra byte.
TEST_F(ExtractTest, SurplusDataFailAtTheFirstSurplusByte) {
    const auto entries = std::vector{Entry(L"a.txt", L"<InstallPath>", BytesOf("alpha"))};
    EXPECT_FALSE(Extract(Compressed(Concat(pkgwriter::BuildStream(entries), BytesOf("!")))));

    EXPECT_EQ(TheError().code, make_error_code(compress_errc::unexpected_error));
    // No entry owns the surplus byte, so the error carries no path.
    EXPECT_EQ(TheError().path, L"");
    EXPECT_EQ(Of(kFileEnd).size(), 1u);
    // Progress did reach the total before the surplus byte was seen, yet finish is withheld.
    EXPECT_EQ(Of(kProgress).back().first, Of(kProgress).back().second);
    EXPECT_TRUE(Of(kFinish).empty());
}

TEST_F(ExtractTest, StreamEndingInsideTheDirectoryFails) {
    const Bytes header = pkgwriter::BuildHeader({Entry(L"a.txt", L"<InstallPath>", BytesOf("alpha"))});
    // Dropping the last three header bytes ends the stream inside the directory records, before
    // any data offset can be trusted.
    EXPECT_FALSE(Extract(Compressed(Bytes(header.begin(), header.end() - 3))));
    EXPECT_EQ(TheError().code, make_error_code(compress_errc::unexpected_error));
    // Progress is first sent once the whole directory has been read, so a cut directory produces
    // none.
    EXPECT_TRUE(Of(kProgress).empty());
}

TEST_F(ExtractTest, CutCompressedDataFailAsBzip2Error) {
    // One bzip2 block: nothing of it comes out before the decompressor fails.
    const Bytes compressed = Package({Entry(L"a.bin", L"<InstallPath>", Noise(20000, 6))});
    // Half of the compressed bytes leaves the single bzip2 block incomplete.
    const auto half = static_cast<std::ptrdiff_t>(compressed.size() / 2);
    EXPECT_FALSE(Extract(Bytes(compressed.begin(), compressed.begin() + half)));
    // A decompressor failure is reported as bzip2_error with no path, and the installation folder
    // is never created.
    EXPECT_EQ(TheError().code, make_error_code(compress_errc::bzip2_error));
    EXPECT_EQ(TheError().path, L"");
    EXPECT_FALSE(Exists(kInstall));
}

// --- Directories that do not fit their dataOffset are refused before any
// file is written ---

struct LyingCase {
    const char* name;
    // Each lie edits the header in place before the data are appended, so the data themselves stay
    // valid.
    void (*lie)(Bytes& header);  // changes the directory of one entry "a.txt" in "<InstallPath>"
};

// Offsets in the directory of that one entry.
constexpr std::size_t kEntryCountAt = 8;
// The first record starts right after the 12 fixed bytes, with the source name's 4-byte length;
// its UTF-16 text starts at byte 16.
constexpr std::size_t kSourceLengthAt = 12;
// 12 fixed bytes, source length 4, "a.txt" as 5 UTF-16 units (10), destination length 4,
// "<InstallPath>" as 13 units (26), then 4 more bytes: the entry's 8-byte size sits at byte 60.
constexpr std::size_t kSizeAt = 12 + 4 + 2 * 5 + 4 + 2 * 13 + 4;

class LyingDirectoryTest : public ExtractTest, public testing::WithParamInterface<LyingCase> {};

TEST_P(LyingDirectoryTest, IsRefusedBeforeAnyFileIsWritten) {
    const Bytes data = BytesOf("alpha");
    Bytes header = pkgwriter::BuildHeader({Entry(L"a.txt", L"<InstallPath>", data)});
    GetParam().lie(header);

    // The appended data match what the unchanged directory announced, so only the edited field can
    // cause the refusal.
    EXPECT_FALSE(Extract(Compressed(Concat(header, data))));

    EXPECT_EQ(TheError().code, make_error_code(compress_errc::unexpected_error));
    EXPECT_EQ(TheError().path, L"");
    // The whole directory is checked before any file-begin, so no lie can leave a partial
    // installation behind.
    EXPECT_TRUE(Of(kFileBegin).empty());
    EXPECT_FALSE(Exists(kInstall));
}

// Every case keeps the directory parseable but makes one of its fields inconsistent with the
// others or with the data offset.
INSTANTIATE_TEST_SUITE_P(
    Directories, LyingDirectoryTest,
    testing::Values(
        LyingCase{"data_offset_zero", [](Bytes& h) { PutLittleEndian(h, 0, 0, 8); }},
        LyingCase{"data_offset_below_12", [](Bytes& h) { PutLittleEndian(h, 0, 11, 8); }},
        LyingCase{"data_offset_4_GiB", [](Bytes& h) { PutLittleEndian(h, 0, std::uint64_t{1} << 32, 8); }},
        LyingCase{"data_offset_huge", [](Bytes& h) { PutLittleEndian(h, 0, ~std::uint64_t{0}, 8); }},
        LyingCase{"record_runs_past_data_offset", [](Bytes& h) { PutLittleEndian(h, 0, h.size() - 1, 8); }},
        LyingCase{"bytes_left_after_the_records",
                  [](Bytes& h) {
                      // One zero byte is appended and the data offset is made to count it, leaving
                      // a byte that belongs to no record.
                      h.push_back(std::byte{0});
                      // The offset is written after the push_back, so h.size() already includes
                      // the extra byte.
                      PutLittleEndian(h, 0, h.size(), 8);
                  }},
        LyingCase{"entry_count_huge", [](Bytes& h) { PutLittleEndian(h, kEntryCountAt, 0xFFFFFFFFu, 4); }},
        LyingCase{"entry_count_one_more", [](Bytes& h) { PutLittleEndian(h, kEntryCountAt, 2, 4); }},
        LyingCase{"source_runs_past_data_offset",
                  [](Bytes& h) { PutLittleEndian(h, kSourceLengthAt, 0x7FFFFFFFu, 4); }},
        LyingCase{"sizes_overflow", [](Bytes& h) { PutLittleEndian(h, kSizeAt, ~std::uint64_t{0} - 8, 8); }},
        LyingCase{"source_without_file_name",
                  [](Bytes& h) {
                      // "a.txt" becomes "a:\\.." in place: no file name left.
                      const std::u16string text = u"a:\\..";
                      // Overwrites the five UTF-16 units of "a.txt" one by one, little-endian, and
                      // leaves the stored length of 5 as it was.
                      for (std::size_t i = 0; i < text.size(); ++i) PutLittleEndian(h, 16 + 2 * i, text[i], 2);
                  }}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ExtractTest, ShellFolderThatCannotBeFoundFailsBeforeAnyFileIsWritten) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    // Both folder settings are set to "none", so <CommonDocuments> cannot be resolved.
    ASSERT_TRUE(testing_support::MachineTest::setSetting("folder.common_documents", "none"));
    ASSERT_TRUE(testing_support::MachineTest::setSetting("folder.personal", "none"));
    // a.txt would resolve normally; the test shows that the second entry's unresolvable folder
    // stops the run before even the first file is written.
    EXPECT_FALSE(Extract(Package({Entry(L"a.txt", L"<InstallPath>", BytesOf("alpha")),
                                  Entry(L"b.txt", L"<CommonDocuments>\\Quillon", BytesOf("beta"))})));
    EXPECT_EQ(TheError().code, make_error_code(compress_errc::unexpected_error));
    EXPECT_TRUE(Of(kFileBegin).empty());
    EXPECT_FALSE(Exists(kInstall));
}

// --- Destinations that lead out of their folder, or nowhere in particular,
// are refused before any file is written ---

constexpr const wchar_t* kCurrent = L"C:\\Current";

struct LeadingOutCase {
    const char* name;
    std::wstring installFolder;
    std::wstring destination;
    // For an entry whose destination would have resolved relative to the current folder, this is
    // that folder.
    std::wstring reached;  // the folder the second file would have gone to
};

// The process works in a folder of the machine, so that a relative folder,
// were it used, would show there.
class LeadingOutTest : public ExtractTest, public testing::WithParamInterface<LeadingOutCase> {
protected:
    // The base setup runs first; the host's current folder is remembered before it is changed to
    // C:\Current, which must exist beforehand.
    void SetUp() override {
        ExtractTest::SetUp();
        hostFolder_ = std::filesystem::current_path();
        ASSERT_TRUE(platform::CreateDirectoryW(kCurrent));
        ASSERT_TRUE(platform::SetCurrentDirectoryW(kCurrent));
    }
    // The current folder is restored before the base teardown, so the teardown runs where the test
    // run started.
    void TearDown() override {
        std::filesystem::current_path(hostFolder_);
        ExtractTest::TearDown();
    }

private:
    std::filesystem::path hostFolder_;
};

TEST_P(LeadingOutTest, IsRefusedBeforeAnyFileIsWritten) {
    const LeadingOutCase& c = GetParam();
    // The root's DACL is captured as text before the run, to show later that nothing was granted
    // on the way to a refused folder.
    const std::string rootBefore = testing_support::DaclText(L"C:\\");
    EXPECT_FALSE(ExtractInto(Package({Entry(L"a.txt", L"<InstallPath>", BytesOf("alpha")),
                                      Entry(L"b.dll", c.destination, BytesOf("beta"))}),
                             {c.installFolder, L"", kTemporary}));

    EXPECT_EQ(TheError().code, make_error_code(compress_errc::unexpected_error));
    EXPECT_EQ(TheError().path, L"");
    EXPECT_TRUE(Of(kFileBegin).empty());
    EXPECT_FALSE(Exists(kInstall));
    EXPECT_FALSE(Exists(Target(c.reached, L"b.dll")));
    // Nothing may appear in the current folder, which is where a relative or unresolved
    // destination would have landed.
    EXPECT_TRUE(std::filesystem::is_empty(host(kCurrent)));
    // No grant was made on the way.
    EXPECT_EQ(testing_support::DaclText(L"C:\\"), rootBefore);
}

// The first two cases climb out of their folder with "..", and the others leave no absolute
// folder, because the macro does not match, there is no text, or the install folder itself is
// relative.
INSTANTIATE_TEST_SUITE_P(
    Destinations, LeadingOutTest,
    testing::Values(LeadingOutCase{"shared_data_up_to_the_drive_root", kInstall, L"<CommonData>\\..\\..\\Windows",
                                   L"C:\\Windows"},
                    LeadingOutCase{"installation_folder_up_to_the_system_folder", kInstall,
                                   L"<InstallPath>\\..\\..\\..\\Windows\\SysWOW64", L"C:\\Windows\\SysWOW64"},
                    LeadingOutCase{"macro_in_another_letter_case", kInstall, L"<installpath>\\Lang",
                                   L"C:\\Current\\Lang"},
                    LeadingOutCase{"unknown_macro", kInstall, L"<Unknown>\\Data", L"C:\\Current\\Data"},
                    LeadingOutCase{"empty", kInstall, L"", kCurrent},
                    LeadingOutCase{"relative_installation_folder", L"Carpentix 7", L"<InstallPath>\\Lang",
                                   L"C:\\Current\\Carpentix 7\\Lang"}),
    [](const auto& test) { return std::string(test.param.name); });

// --- Files that cannot be written or do not read back as written ---

struct DiskFaultCase {
    const char* name;
    platform::faults::Operation operation;
    unsigned nth;
    platform::DWORD error;
    // Folder creation is faulted on the installation folder itself, since the fault must strike
    // before the file's own path exists.
    bool belowInstallOnly;  // the rule names the installation folder, else the file itself
};

class DiskFaultTest : public ExtractTest, public testing::WithParamInterface<DiskFaultCase> {};

TEST_P(DiskFaultTest, FailsWithTheSystemCodeAndTheEntrysPath) {
    // The entry goes to a Data subfolder, so creating a folder is part of writing it.
    const std::wstring target = Target(kInstall, L"Data\\big.bin");
    // Adds a fault for this operation that fires on its nth call on the given path, returning the
    // given system error.
    platform::faults::Add({GetParam().operation, GetParam().nth, GetParam().error,
                           GetParam().belowInstallOnly ? std::wstring(kInstall) : target});
    EXPECT_FALSE(Extract(Package({Entry(L"big.bin", L"<InstallPath>\\Data", Noise(9000, 7))})));
    EXPECT_EQ(TheError().code, SystemCode(GetParam().error));
    // Whichever step failed, the error names the entry's target rather than the folder or the
    // handle involved.
    EXPECT_EQ(TheError().path, target);
    EXPECT_TRUE(Of(kFileEnd).empty());
    // These errors are not sharing violations, so they fail at once without a retry wait.
    EXPECT_TRUE(waits.empty());
}

// The later-write case depends on the 9000 bytes of noise taking more than one write.
INSTANTIATE_TEST_SUITE_P(
    Faults, DiskFaultTest,
    testing::Values(
        DiskFaultCase{"disk_full_on_first_write", platform::faults::Operation::FileWrite, 1, platform::ERROR_DISK_FULL,
                      false},
        DiskFaultCase{"disk_full_on_later_write", platform::faults::Operation::FileWrite, 2, platform::ERROR_DISK_FULL,
                      false},
        DiskFaultCase{"folder_cannot_be_created", platform::faults::Operation::FolderCreate, 1,
                      platform::ERROR_ACCESS_DENIED, true},
        DiskFaultCase{"file_cannot_be_created", platform::faults::Operation::FileCreate, 1,
                      platform::ERROR_ACCESS_DENIED, false},
        DiskFaultCase{"read_back_fails", platform::faults::Operation::FileRead, 1, platform::ERROR_READ_FAULT,
                      false}),
    [](const auto& test) { return std::string(test.param.name); });

// A scanner holding the new file makes the read-back wait a second and try
// again, at most three times.
struct InUseCase {
    const char* name;
    platform::faults::Operation operation;
    // With 0 the fault fires on every attempt, so the retries can never succeed.
    unsigned nth;  // 0: every read-back attempt
    // The number of one-second waits the reader is expected to have requested.
    std::size_t waits;
    bool succeeds;
};

class FileInUseTest : public ExtractTest, public testing::WithParamInterface<InUseCase> {};

TEST_P(FileInUseTest, ReadBackIsRetried) {
    const std::wstring target = Target(kInstall, L"a.bin");
    // A sharing violation is what a scanner holding the file produces, and it is the error that
    // triggers retries.
    platform::faults::Add({GetParam().operation, GetParam().nth, platform::ERROR_SHARING_VIOLATION, target});

    EXPECT_EQ(Extract(Package({Entry(L"a.bin", L"<InstallPath>", Noise(5000, 8))})), GetParam().succeeds);

    // Each retry records one wait of one second in the fixture, so a count of one-second entries
    // fully describes the retry pattern.
    EXPECT_EQ(waits, std::vector<std::chrono::milliseconds>(GetParam().waits, std::chrono::seconds(1)));
    if (GetParam().succeeds) {
        EXPECT_EQ(Of(kFileEnd).size(), 1u);
    } else {
        EXPECT_EQ(TheError().code, SystemCode(platform::ERROR_SHARING_VIOLATION));
        EXPECT_EQ(TheError().path, target);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scanners, FileInUseTest,
    testing::Values(
        // The first file-create of the target opens it for writing; the second is the read-back.
        InUseCase{"open_in_use_once", platform::faults::Operation::FileCreate, 2, 1, true},
        InUseCase{"read_in_use_once", platform::faults::Operation::FileRead, 1, 1, true},
        InUseCase{"in_use_throughout", platform::faults::Operation::FileRead, 0, 3, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ExtractTest, FileChangedBeforeItsReadBackFailsTheChecksum) {
    const std::wstring target = Target(kInstall, L"a.txt");
    // Another program rewrites the file as soon as its last byte is written.
    answer = [&](const Event& event) {
        // Progress equal to the total, while a file has begun, means the only file's last byte has
        // just been written and its read-back has not yet happened.
        if (event.tag == kProgress && event.first == event.second && Of(kFileBegin).size() == 1) {
            // "ALPHA" has the same length as "alpha", so only the checksum can tell that the file
            // changed.
            std::ofstream(host(target), std::ios::binary | std::ios::trunc) << "ALPHA";
        }
        return notification::proceed;
    };
    EXPECT_FALSE(Extract(Package({Entry(L"a.txt", L"<InstallPath>", BytesOf("alpha"))})));
    // The read-back compares checksums, and a mismatch is reported as invalid_checksum against the
    // entry.
    EXPECT_EQ(TheError().code, make_error_code(compress_errc::invalid_checksum));
    EXPECT_EQ(TheError().path, target);
    EXPECT_TRUE(Of(kFileEnd).empty());
}

TEST_F(ExtractTest, DataDifferentFromTheirDirectoryFailTheChecksum) {
    const auto announced = std::vector{Entry(L"a.txt", L"<InstallPath>", BytesOf("alpha")),
                                       Entry(L"b.txt", L"<InstallPath>", BytesOf("beta"))};
    // "alphaBETA" has the nine bytes the directory announces, so the sizes agree and only b.txt's
    // checksum differs.
    EXPECT_FALSE(Extract(Compressed(Concat(pkgwriter::BuildHeader(announced), BytesOf("alphaBETA")))));
    EXPECT_EQ(TheError().code, make_error_code(compress_errc::invalid_checksum));
    EXPECT_EQ(TheError().path, Target(kInstall, L"b.txt"));
    EXPECT_EQ(Of(kFileEnd).size(), 1u);
}

TEST_F(ExtractTest, ErrorRaisedByTheCallbackIsReportedOnce) {
    answer = [](const Event& event) -> notification::result {
        // The callback throws on file-begin, and then throws again from the error notification
        // that follows.
        if (event.tag == kFileBegin) throw std::system_error(SystemCode(platform::ERROR_ACCESS_DENIED));
        if (event.tag == kError) throw std::runtime_error("the error handler fails too");
        return notification::proceed;
    };
    EXPECT_FALSE(Extract(Package({Entry(L"a.txt", L"<InstallPath>", BytesOf("alpha"))})));
    // Even though the error handler throws too, the first error's code is the one reported.
    EXPECT_EQ(TheError().code, SystemCode(platform::ERROR_ACCESS_DENIED));
}

}  // namespace
