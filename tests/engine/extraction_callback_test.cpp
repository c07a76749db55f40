// The installation's extraction callback over real packages: which entries
// it writes by their kind and the kind of run, what it records in the
// journal, what the user reads on the install page, and the progress bar.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/install_state.h"
#include "app/languages.h"
#include "engine/extraction_callback.h"
#include "engine/progress.h"
#include "journal/change_journal.h"
#include "package/package_reader.h"
#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/text.h"
#include "tests/engine/recording_page.h"
#include "tests/support/bytes.h"
#include "tests/support/dacl_text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"
#include "tools/pkgtool/lib/package_writer.h"

namespace {

// Reason passed to SKIP_UNDER_WINE wherever a test reads a file's access list back.
constexpr const char* kNoFileDacls = "a file's access list is made from its Unix permission bits, not kept as set";

using package::notification;

// The install, examples and work folders are the three roots handed to ExtractAll. kData is where
// a <CommonData>\Quillon\Carpentix 7 entry ends up.
constexpr const wchar_t* kInstall = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
constexpr const wchar_t* kData = L"C:\\ProgramData\\Quillon\\Carpentix 7";
constexpr const wchar_t* kWork = L"C:\\Temp\\Work";
constexpr const wchar_t* kExamples = L"C:\\Users\\Public\\Desktop\\Carpentix Examples";

using testing_support::BytesOf;

// Paths are joined with a single backslash, so a folder must not end with one.
std::wstring Join(const std::wstring& folder, const std::wstring& name) { return folder + L"\\" + name; }

// Every kind once, and an unknown kind, which is written as a program file.
std::vector<pkgwriter::EntryData> Entries() {
    // The order matters: a fresh run logs the entries in exactly this order.
    return {
        {L"Carpentix.exe", L"<InstallPath>", package::MainProgram, BytesOf("main program")},
        {L"core.dll", L"<InstallPath>", package::ProgramFile, BytesOf("the core library")},
        {L"wood.mat", L"<CommonData>\\Quillon\\Carpentix 7", package::UserDataFile, BytesOf("oak and pine")},
        {L"chair.cpx", L"<SamplePath>", package::SampleFile, BytesOf("a chair")},
        {L"setup.bin", L"<Temporary>", package::TemporaryFile, BytesOf("prerequisite")},
        {L"extra.bin", L"<InstallPath>", 9, BytesOf("of a later kind")},
        {L"Uninstall.exe", L"<InstallPath>", package::Uninstaller, BytesOf("uninstaller")},
    };
}

// "Copying File  %1..." as each written file shows it, the path quoted
// when it holds a space.
std::wstring CopyingLine(const std::wstring& path, const wchar_t* end = L"OK") {
    // For example, a core.dll under kInstall is quoted because "Program Files (x86)" holds spaces,
    // while setup.bin under C:\Temp\Work is not.
    const std::wstring shown = path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
    return L"Copying File  " + shown + L"..." + end + L"\r\n";
}

class ExtractionCallbackTest : public testing_support::MachineTest {
protected:
    // English is set so the log and status lines can be compared with English text.
    void SetUp() override {
        MachineTest::SetUp();
        app::SetLanguage(app::kEnglish);
    }

    // The bytes are wrapped in a binary stream that both the callback and ExtractAll read. The
    // programs are copied out before the callback goes out of scope.
    bool Extract(std::int32_t installKind, const std::vector<std::byte>& compressed) {
        std::istringstream stream(std::string(reinterpret_cast<const char*>(compressed.data()), compressed.size()),
                                  std::ios::in | std::ios::binary);
        engine::ExtractionCallback installation(page, journal, stream, installKind, temporaryFiles);
        const bool extracted = package::ExtractAll(stream, {kInstall, kExamples, kWork}, std::ref(installation));
        programs = installation.programs();
        return extracted;
    }

    // Extracts the full package built from Entries.
    bool Extract(std::int32_t installKind) {
        return Extract(installKind, pkgwriter::Compress(pkgwriter::BuildStream(Entries())));
    }

    // The earlier installation's log lists the user data file as placed.
    void ReadEarlierLogListing(const std::wstring& path) {
        // A separate journal records wood.mat as placed and writes its log into kData. The tested
        // journal then reads that log, so the callback sees the file as the earlier
        // installation's.
        journal::CChangeJournal earlier;
        earlier.RecordFile(path, package::UserDataFile, true);
        earlier.Commit(true);
        const std::wstring log = Join(kData, L"Uninstall.ulog");
        ASSERT_TRUE(earlier.WriteLog(log, kInstall, L""));
        journal.ReadLog(log);
    }

    // Returns the first file entry with exactly this path, or nullptr when the journal holds none.
    const journal::ChangeEntry* EntryFor(const std::wstring& path) const {
        for (const journal::ChangeEntry& entry : journal.entries()) {
            if (entry.kind == journal::File && entry.path == path) return &entry;
        }
        return nullptr;
    }

    // The callback writes what it shows here and changes into the journal. It adds each temporary
    // file's path to temporaryFiles.
    testing_support::RecordingPage page;
    journal::CChangeJournal journal;
    std::vector<std::wstring> temporaryFiles;
    engine::ExtractedPrograms programs;
};

TEST_F(ExtractionCallbackTest, AFreshInstallationWritesEveryKindAndShowsEachFile) {
    ASSERT_TRUE(Extract(app::Fresh));

    const std::wstring main = Join(kInstall, L"Carpentix.exe");
    const std::wstring uninstaller = Join(kInstall, L"Uninstall.exe");
    const std::wstring temporary = Join(kWork, L"setup.bin");
    // After the preparation line, each of the seven entries gets one line ending in OK, the
    // temporary file included.
    EXPECT_EQ(page.log, L"Preparing Installation...OK\r\n" + CopyingLine(main) +
                            CopyingLine(Join(kInstall, L"core.dll")) + CopyingLine(Join(kData, L"wood.mat")) +
                            CopyingLine(Join(kExamples, L"chair.cpx")) + CopyingLine(temporary) +
                            CopyingLine(Join(kInstall, L"extra.bin")) + CopyingLine(uninstaller));
    EXPECT_EQ(programs.mainProgram, main);
    EXPECT_EQ(programs.uninstaller, uninstaller);
    // Only the entry of the temporary kind is handed back as a temporary file.
    EXPECT_EQ(temporaryFiles, std::vector<std::wstring>{temporary});
    EXPECT_EQ(readFile(temporary), "prerequisite");

    // Every written file but the temporary one is this run's, committed;
    // user data were backed up by copying, the rest by moving.
    std::vector<std::wstring> recorded;
    for (const journal::ChangeEntry& entry : journal.entries()) {
        if (entry.kind != journal::File) continue;
        recorded.push_back(entry.path);
        EXPECT_TRUE(entry.succeeded) << platform::WideToUtf8(entry.path);
    }
    // Six entries are recorded: the seven written files minus the temporary one.
    EXPECT_EQ(recorded.size(), 6u);
    EXPECT_EQ(EntryFor(temporary), nullptr);
    ASSERT_NE(EntryFor(Join(kInstall, L"extra.bin")), nullptr);
    // The entry's value keeps the unknown kind 9, though the file was placed as a program file.
    EXPECT_EQ(EntryFor(Join(kInstall, L"extra.bin"))->value, 9);
    // Messages were pumped at least once while extracting.
    EXPECT_GT(page.pumps, 0);
    // The user data file is the users' to change and delete.
    SKIP_UNDER_WINE(kNoFileDacls);
    // The access list must hold the allow entry for the built-in Users group (BU) that this test
    // expects.
    EXPECT_NE(testing_support::DaclText(Join(kData, L"wood.mat")).find("(A;;0x13019f;;;BU)"), std::string::npos)
        << testing_support::DaclText(Join(kData, L"wood.mat"));
}

TEST_F(ExtractionCallbackTest, AnUpdateKeepsTheExamplesButTheirBytesStillMoveTheBar) {
    // An update meets a sample the user already changed.
    writeFile(Join(kExamples, L"chair.cpx"), "the user's own chair");
    ASSERT_TRUE(Extract(app::Update));

    EXPECT_EQ(readFile(Join(kExamples, L"chair.cpx")), "the user's own chair");
    // The kept sample appears neither in the log nor in the journal. The bar still ends at 100, so
    // its bytes count as read.
    EXPECT_EQ(page.log.find(L"chair.cpx"), std::wstring::npos);
    EXPECT_EQ(EntryFor(Join(kExamples, L"chair.cpx")), nullptr);
    EXPECT_EQ(page.progress.back(), 100);
}

// The user's data are never written over: a file the earlier installation
// placed stays as the user left it, even when the user deleted it, and a
// file that is there for another reason stays and becomes this run's.
struct UserDataCase {
    // Names the instantiated case.
    const char* what;
    std::int32_t installKind;
    // Whether the earlier installation's log lists the file as placed.
    bool listedEarlier;
    // Whether a file lies at the path when extraction starts.
    bool present;
    // Whether this run's journal should hold a file entry for it.
    bool recordedByThisRun;
};

class UserDataTest : public ExtractionCallbackTest, public testing::WithParamInterface<UserDataCase> {};

TEST_P(UserDataTest, AFileThatExistsIsKeptAndGrantedAgain) {
    const UserDataCase& c = GetParam();
    const std::wstring data = Join(kData, L"wood.mat");
    if (c.listedEarlier) ReadEarlierLogListing(data);
    // The attributes are cleared so a read-only flag cannot block the delete. After that, only
    // c.present decides whether a file is there.
    platform::SetFileAttributesW(data.c_str(), platform::FILE_ATTRIBUTE_NORMAL);
    platform::DeleteFileW(data.c_str());
    if (c.present) writeFile(data, "changed by the user");

    ASSERT_TRUE(Extract(c.installKind));

    // A deleted file is not brought back, and a present one keeps the user's bytes.
    EXPECT_EQ(platform::PathFileExistsW(data.c_str()), c.present);
    if (c.present) {
        EXPECT_EQ(readFile(data), "changed by the user");
    }
    // In every case the user data file is skipped silently, with no copying line.
    EXPECT_EQ(page.log.find(L"wood.mat"), std::wstring::npos);
    const journal::ChangeEntry* entry = EntryFor(data);
    EXPECT_EQ(entry != nullptr, c.recordedByThisRun);
    if (entry != nullptr) {
        EXPECT_TRUE(entry->succeeded);
        EXPECT_EQ(entry->value, package::UserDataFile);
        EXPECT_FALSE(entry->backupPath.empty());  // a copy: the file itself stays
    }
    if (c.present) {
        // Granted to the users again, whoever made it.
        SKIP_UNDER_WINE(kNoFileDacls);
        EXPECT_NE(testing_support::DaclText(data).find("(A;;0x13019f;;;BU)"), std::string::npos);
    }
}

// One case per kind of run; each test name is taken from its what field.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UserDataTest,
    testing::Values(UserDataCase{"reinstallation_over_a_changed_file", app::SameVersion, true, true, false},
                    UserDataCase{"update_after_the_user_deleted_it", app::Update, true, false, false},
                    UserDataCase{"fresh_installation_over_another_file", app::Fresh, false, true, true}),
    [](const testing::TestParamInfo<UserDataCase>& param) { return std::string(param.param.what); });

TEST_F(ExtractionCallbackTest, ADamagedPackageIsShownWithCode4AndWritesNothing) {
    std::vector<std::byte> compressed = pkgwriter::Compress(pkgwriter::BuildStream(Entries()));
    // Cutting off the last ten bytes damages the compressed package.
    compressed.resize(compressed.size() - 10);

    EXPECT_FALSE(Extract(app::Fresh, compressed));

    // The failure comes before any file is written: no copying line, status code 4, an empty
    // journal, and no install folder.
    EXPECT_EQ(page.log, L"Preparing Installation...Failed\r\n");
    EXPECT_EQ(page.status, L"Installation failed (Error Code 4).");
    EXPECT_TRUE(journal.entries().empty());
    EXPECT_FALSE(platform::PathFileExistsW(kInstall));
}

TEST_F(ExtractionCallbackTest, AFailedFileEndsItsLineWithFailedAndShowsTheSystemCode) {
    // The first write to Uninstall.exe fails with ERROR_DISK_FULL. Since it is the last entry, its
    // failed line ends the log.
    platform::faults::Add(
        {platform::faults::Operation::FileWrite, 1, platform::ERROR_DISK_FULL, Join(kInstall, L"Uninstall.exe")});

    EXPECT_FALSE(Extract(app::Fresh));

    const std::wstring tail = CopyingLine(Join(kInstall, L"Uninstall.exe"), L"Failed");
    ASSERT_GE(page.log.size(), tail.size());
    EXPECT_EQ(page.log.substr(page.log.size() - tail.size()), tail);
    // ERROR_DISK_FULL is 112, shown as the eight hex digits 00000070 after the prefix 1.
    EXPECT_EQ(page.status, L"Installation failed (Error Code 1:00000070).");
    ASSERT_FALSE(journal.entries().empty());
    // The failed file is still journaled, as the last entry and not succeeded.
    EXPECT_FALSE(journal.entries().back().succeeded);
}

TEST_F(ExtractionCallbackTest, TheBarShows99UntilTheLastByte) {
    ASSERT_TRUE(Extract(app::Fresh));
    ASSERT_FALSE(page.progress.empty());
    // Every report but the last stays at 99 or below.
    for (std::size_t i = 0; i + 1 < page.progress.size(); ++i) EXPECT_LE(page.progress[i], 99) << "at " << i;
    EXPECT_EQ(page.progress.back(), 100);
}

// Worked cases: 125 of 1000 is 12.5, which rounds up to 13. 995 of 1000 is 99.5, which would round
// to 100 but stays 99 until the last byte. An empty total of 0 reports 100. The last two cases put
// the position near 2^64, where the position times 100 cannot fit in 64 bits, and still expect 50
// and 99.
TEST(ProgressPercentTest, RoundsHalvesUpAndKeeps100ForTheEnd) {
    struct Case {
        std::uint64_t position;
        std::uint64_t total;
        int percent;
    } cases[] = {
        {0, 1000, 0},
        {4, 1000, 0},
        {5, 1000, 1},  // 0.5 rounds up
        {125, 1000, 13},
        {994, 1000, 99},
        {995, 1000, 99},  // would round to 100 with bytes still to come
        {999, 1000, 99},
        {1000, 1000, 100},
        {0, 0, 100},
        {std::uint64_t{1} << 63, ~std::uint64_t{0}, 50},
        {~std::uint64_t{0} - 1, ~std::uint64_t{0}, 99},
    };
    for (const Case& c : cases) {
        // Each failing case prints its position and total.
        EXPECT_EQ(engine::ProgressPercent(c.position, c.total), c.percent) << c.position << "/" << c.total;
    }
}

}  // namespace
