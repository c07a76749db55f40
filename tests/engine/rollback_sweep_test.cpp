// A real package extracted by the installation's own callback, every file
// recorded in the journal, failing at each file in turn (disk full, checksum
// mismatch, abort): after the rollback the machine is exactly as it was
// before.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/install_state.h"
#include "engine/extraction_callback.h"
#include "journal/change_journal.h"
#include "package/compress_error.h"
#include "package/package_reader.h"
#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "tests/engine/recording_page.h"
#include "tests/support/bytes.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/machine_snapshot.h"
#include "tools/pkgtool/lib/package_writer.h"

namespace {

using package::notification;

// The extraction's install root; SetUp seeds an earlier installation here so that rollback must
// restore existing files, not only delete new ones.
constexpr const wchar_t* kInstall = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
// Work folder for temporary entries; it sits under C:\Temp, which the test leaves out of both
// snapshots.
constexpr const wchar_t* kWork = L"C:\\Temp\\Work";

using testing_support::BytesOf;

// Seven entries, of which six are recorded because the TemporaryFile is skipped by the counter in
// Callback; that is why AllCases sweeps at from 0 to 5.
std::vector<pkgwriter::EntryData> Entries() {
    return {
        {L"Carpentix.exe", L"<InstallPath>", package::MainProgram, BytesOf(std::string(6000, 'M'))},
        {L"core.dll", L"<InstallPath>", package::ProgramFile, BytesOf("the core library")},
        {L"de.lng", L"<InstallPath>\\Lang", package::ProgramFile, BytesOf("Deutsch")},
        {L"fr.lng", L"<InstallPath>\\Lang", package::ProgramFile, BytesOf("Francais")},
        {L"setup.bin", L"<Temporary>", package::TemporaryFile, BytesOf("prerequisite")},
        {L"wood.mat", L"<CommonData>\\Quillon\\Carpentix 7", package::UserDataFile, BytesOf("oak and pine")},
        {L"Uninstall.exe", L"<InstallPath>", package::Uninstaller, BytesOf("uninstaller")},
    };
}

// Each kind maps to one error code in Expected, which the test compares with the code the callback
// reports.
enum class Failure { DiskFull, Checksum, Abort };

struct SweepCase {
    Failure failure;
    std::size_t at;  // index of the failing entry among the recorded ones
};

// Each parameter picks the failure kind and which recorded file fails; the fields below carry the
// injection state across notifications of one extraction.
class RollbackSweepTest : public testing_support::MachineTest, public testing::WithParamInterface<SweepCase> {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // An earlier installation: its main program is read-only.
        writeFile(std::wstring(kInstall) + L"\\Carpentix.exe", "earlier main program");
        platform::SetFileAttributesW((std::wstring(kInstall) + L"\\Carpentix.exe").c_str(),
                                     platform::FILE_ATTRIBUTE_READONLY | platform::FILE_ATTRIBUTE_ARCHIVE);
        writeFile(std::wstring(kInstall) + L"\\core.dll", "earlier core");
    }

    // The installation's callback, with the failure injected at the chosen
    // recorded file once the callback has recorded it.
    notification::result Callback(engine::ExtractionCallback& installation, const notification& note) {
        // The installation's callback runs first, so the failing file is already in the journal
        // before the failure is injected and rollback has to undo it.
        const notification::result answer = installation(note);
        if (const auto* begin = note.get<notification::file_begin>()) {
            // Temporary files do not advance recorded, so at counts only recorded entries.
            if (begin->entry.kind == package::TemporaryFile) return answer;
            current = begin->entry.targetPath;
            // Post-increment compares the count before this file, so at 0 fails the first recorded
            // file and recorded ends at at + 1, as the test asserts.
            const bool failing = recorded++ == GetParam().at;
            if (failing && GetParam().failure == Failure::Abort) return notification::abort;
            if (failing && GetParam().failure == Failure::DiskFull) {
                // Arms a disk-full write fault on this file's own target path, so other files'
                // writes go through.
                platform::faults::Add({platform::faults::Operation::FileWrite, 1, platform::ERROR_DISK_FULL, current});
            }
            // Cleared for every file that is not the checksum target, so a watch from an earlier
            // file never carries over.
            changing = failing && GetParam().failure == Failure::Checksum ? current : L"";
            changingSize = begin->entry.size;
        } else if (const auto* progress = note.get<notification::progress>()) {
            // Another program changes the file once its last byte is written,
            // before it is read back.
            std::error_code ec;
            // file_size fails while the file is absent, which ec catches; once the size equals the
            // entry's size, the last byte is written.
            if (!changing.empty() && std::filesystem::file_size(host(changing), ec) == changingSize && !ec) {
                // Same length but different bytes, so the size still matches and only the
                // read-back checksum can tell.
                std::ofstream(host(changing), std::ios::binary | std::ios::trunc) << std::string(static_cast<std::size_t>(changingSize), '#');
                // Cleared so the file is overwritten only once.
                changing.clear();
            }
            (void)progress;
        } else if (const auto* error = note.get<notification::error>()) {
            // Keeps the most recent error the extraction reports, compared against Expected.
            reported = error->code;
        }
        return answer;
    }

    journal::CChangeJournal journal;
    testing_support::RecordingPage page;
    std::vector<std::wstring> temporaryFiles;
    std::size_t recorded = 0;
    std::wstring current;
    std::wstring changing;
    std::uint64_t changingSize = 0;
    std::error_code reported;
};

// Disk full comes back as the platform's system error, while checksum and abort come back as
// package compression errors.
std::error_code Expected(Failure failure) {
    switch (failure) {
    case Failure::DiskFull: return {static_cast<int>(platform::ERROR_DISK_FULL), std::system_category()};
    case Failure::Checksum: return make_error_code(package::compress_errc::invalid_checksum);
    case Failure::Abort: return make_error_code(package::compress_errc::interrupted);
    }
    // Reached only for a value outside the three enumerators.
    return {};
}

TEST_P(RollbackSweepTest, RollbackLeavesTheMachineAsBefore) {
    // The temporary work folder is emptied by its own step, not the journal.
    const std::vector<std::wstring> excluded{L"C:\\Temp"};
    const auto before = testing_support::TakeSnapshot(excluded);

    // Built and compressed in memory; the same stream goes to both the installation's callback and
    // ExtractAll.
    const std::vector<std::byte> compressed = pkgwriter::Compress(pkgwriter::BuildStream(Entries()));
    std::istringstream stream(std::string(reinterpret_cast<const char*>(compressed.data()), compressed.size()),
                              std::ios::in | std::ios::binary);
    engine::ExtractionCallback installation(page, journal, stream, app::Update, temporaryFiles);
    const bool extracted = package::ExtractAll(
        stream, {kInstall, L"", kWork}, [&](const notification& note) { return Callback(installation, note); });
    // Every case must fail, at exactly the chosen recorded file, with the expected error.
    ASSERT_FALSE(extracted);
    ASSERT_EQ(recorded, GetParam().at + 1);
    EXPECT_EQ(reported, Expected(GetParam().failure));
    // Cleared before the rollback so the injected fault cannot fail the rollback's own writes.
    platform::faults::Clear();
    // Proves the extraction changed the machine, so the final equality is not trivially true.
    ASSERT_NE(testing_support::Difference(before, testing_support::TakeSnapshot(excluded)), "");

    journal.Rollback();
    EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot(excluded)), "");
}

// Three kinds times six recorded files gives 18 cases.
std::vector<SweepCase> AllCases() {
    std::vector<SweepCase> cases;
    for (const Failure failure : {Failure::DiskFull, Failure::Checksum, Failure::Abort}) {
        for (std::size_t at = 0; at < 6; ++at) cases.push_back({failure, at});
    }
    return cases;
}

std::string CaseName(const testing::TestParamInfo<SweepCase>& info) {
    const char* const names[] = {"disk_full", "checksum", "abort"};
    // Indexes names in enumerator order, so {Checksum, 2} is named "checksum_at_2".
    return std::string(names[static_cast<int>(info.param.failure)]) + "_at_" + std::to_string(info.param.at);
}

INSTANTIATE_TEST_SUITE_P(EveryFile, RollbackSweepTest, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
