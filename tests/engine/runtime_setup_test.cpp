// The graphics runtime step with the stand-in setup library, DSetup.dll,
// extracted into a work folder of the run: when the installed runtime
// qualifies, when the earlier installation's log skips the step, what the
// page and the journal show, and a library that is missing, broken, lacks
// its functions or lies in a folder the run did not create.

#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/install_state.h"
#include "app/languages.h"
#include "engine/runtime_setup.h"
#include "engine/temporary_work_folder.h"
#include "journal/change_journal.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "tests/engine/recording_page.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/runtime_registry.h"

namespace {

namespace fs = std::filesystem;
using engine::GraphicsRuntimeSetup;
using engine::RuntimeStepOutcome;
using platform::BYTE;
using platform::DWORD;

using testing_support::kRuntimeKey;
// Text 131: the English block leaves it untranslated, so English shows the French.
const std::wstring kRuntimeLine = L"Mise à jour de DirectX...";
const std::wstring kEarlierLog = L"C:\\Apps\\Carpentix\\Uninstall.ulog";

// The build gives the files of the stand-in setup and of another library.
fs::path BuiltSetup() { return CARPENTIX_DSETUP; }

class RuntimeSetupTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        app::SetLanguage(app::kEnglish);
        ASSERT_TRUE(fs::is_regular_file(BuiltSetup())) << BuiltSetup();
        std::wstring folder;
        std::wstring error;
        ASSERT_TRUE(engine::MakeTemporaryFolderName(folder, error));
        work.emplace(folder);
        ASSERT_TRUE(work->Create(error)) << platform::WideToUtf8(error);
    }

    // The setup's pieces as the extraction leaves them in the work folder.
    void ExtractSetup(const fs::path& library = BuiltSetup()) {
        fs::copy_file(library, host(LibraryPath()));
        work->AddFile(LibraryPath());
        writeFile(work->folder() + L"\\DirectX.cab", "cabinet");
        work->AddFile(work->folder() + L"\\DirectX.cab");
        work->RecordExtracted();
    }
    std::wstring LibraryPath() const { return work->folder() + L"\\DSetup.dll"; }

    static void SetInstalledVersion(const std::wstring& text) { testing_support::SetRuntimeVersion(text); }
    static void SetSetupResult(DWORD result) { testing_support::SetRuntimeNumber(L"Setup result", result); }
    static std::optional<DWORD> SetupNumber(const wchar_t* name) { return testing_support::RuntimeNumber(name); }

    // The earlier installation's log holding one runtime entry.
    void ReadEarlierLog(bool setupSucceeded) {
        fs::create_directories(host(L"C:\\Apps\\Carpentix"));
        journal::CChangeJournal earlier;
        earlier.ReadLog(std::nullopt);
        earlier.RecordRuntimeSetup();
        earlier.Commit(setupSucceeded, kRuntimeLine);
        ASSERT_TRUE(earlier.WriteLog(kEarlierLog, L"C:\\Apps\\Carpentix", L"C:\\Menu"));
        journal.ReadLog(kEarlierLog);
    }

    RuntimeStepOutcome RunStep(std::int32_t installKind) {
        return engine::RunGraphicsRuntimeStep(*work, installKind, journal, page);
    }

    std::optional<engine::TemporaryWorkFolder> work;
    journal::CChangeJournal journal;
    testing_support::RecordingPage page;
};

TEST_F(RuntimeSetupTest, TheSetupAppliesOnlyWhenVersionAndRevisionEachQualify) {
    struct Case {
        const wchar_t* installed;  // nullptr: the machine has no runtime
        bool applies;
    };
    const Case cases[] = {
        {L"4.09.00.0903", true},   // the oldest that qualifies
        {L"4.09.00.0904", true},
        {L"4.10.00.0903", true},
        {L"4.09.00.0902", false},  // one revision too old
        {L"4.08.00.0904", false},  // one version too old
        {L"4.10.00.0256", false},  // a newer version, but revision 0x100
        {L"5.00.00.0000", false},
        {nullptr, false},
    };
    ExtractSetup();
    for (const Case& c : cases) {
        if (c.installed != nullptr) {
            SetInstalledVersion(c.installed);
        } else {
            platform::HKEY key = nullptr;
            ASSERT_EQ(platform::RegOpenKeyExW(platform::HKEY_LOCAL_MACHINE, kRuntimeKey, 0, platform::KEY_ALL_ACCESS,
                                              &key),
                      0);
            platform::RegDeleteValueW(key, L"Version");
            platform::RegCloseKey(key);
        }
        const std::string shown = c.installed != nullptr ? platform::WideToUtf8(c.installed) : "none";
        {
            GraphicsRuntimeSetup setup(*work);
            EXPECT_EQ(setup.Applies(), c.applies) << shown;
            // Kept loaded exactly while the setup applies.
            EXPECT_EQ(platform::GetModuleHandleW(LibraryPath().c_str()) != nullptr, c.applies) << shown;
        }
        EXPECT_EQ(platform::GetModuleHandleW(LibraryPath().c_str()), nullptr) << shown;
    }
}

TEST_F(RuntimeSetupTest, ASuccessfulSetupIsRecordedAndLoggedWithItsText) {
    ExtractSetup();
    EXPECT_EQ(RunStep(app::Fresh), RuntimeStepOutcome::Succeeded);
    EXPECT_EQ(page.log, kRuntimeLine + L"OK\r\n");
    EXPECT_EQ(page.status, kRuntimeLine);
    // Run on the work folder (the cabinet is found there) with the runtime's flags.
    EXPECT_EQ(SetupNumber(L"Setup runs"), 1u);
    EXPECT_EQ(SetupNumber(L"Setup flags"), 0x10018u);
    // Its progress reports kept the window alive.
    EXPECT_GT(page.pumps, 0);
    ASSERT_EQ(journal.entries().size(), 1u);
    EXPECT_EQ(journal.entries().front().kind, journal::RuntimeSetup);
    EXPECT_TRUE(journal.entries().front().succeeded);
    EXPECT_EQ(journal.entries().front().path, kRuntimeLine);
    EXPECT_EQ(platform::GetModuleHandleW(LibraryPath().c_str()), nullptr);
}

TEST_F(RuntimeSetupTest, TheSetupsResultDecidesTheLogLine) {
    struct Case {
        DWORD result;
        RuntimeStepOutcome outcome;
        const wchar_t* end;
    };
    const Case cases[] = {
        {1, RuntimeStepOutcome::Succeeded, L"OK\r\n"},  // a restart is not asked for
        {2, RuntimeStepOutcome::Failed, L"Failed\r\n"},
        {static_cast<DWORD>(-9), RuntimeStepOutcome::Failed, L"Failed\r\n"},
    };
    ExtractSetup();
    for (const Case& c : cases) {
        SetSetupResult(c.result);
        page.log.clear();
        journal::CChangeJournal fresh;
        EXPECT_EQ(engine::RunGraphicsRuntimeStep(*work, app::Fresh, fresh, page), c.outcome) << c.result;
        EXPECT_EQ(page.log, kRuntimeLine + c.end) << c.result;
        ASSERT_EQ(fresh.entries().size(), 1u);
        EXPECT_EQ(fresh.entries().front().succeeded, c.outcome == RuntimeStepOutcome::Succeeded) << c.result;
    }
}

TEST_F(RuntimeSetupTest, TheEarlierInstallationsSuccessSkipsTheStepExceptForAReinstallation) {
    struct Case {
        std::int32_t installKind;
        std::optional<bool> earlierSetup;  // nullopt: no runtime entry in the earlier log
        bool runs;
    };
    const Case cases[] = {
        {app::Fresh, std::nullopt, true},
        {app::Update, true, false},
        {app::Update, false, true},
        {app::SameVersion, true, true},
    };
    ExtractSetup();
    for (const Case& c : cases) {
        journal = journal::CChangeJournal();
        page = testing_support::RecordingPage();
        if (c.earlierSetup) ReadEarlierLog(*c.earlierSetup);
        const DWORD runsBefore = SetupNumber(L"Setup runs").value_or(0);
        const RuntimeStepOutcome outcome = RunStep(c.installKind);
        const std::string shown = std::to_string(c.installKind) + " " +
                                  (c.earlierSetup ? (*c.earlierSetup ? "succeeded" : "failed") : "none");
        EXPECT_EQ(outcome, c.runs ? RuntimeStepOutcome::Succeeded : RuntimeStepOutcome::NotRun) << shown;
        EXPECT_EQ(SetupNumber(L"Setup runs").value_or(0), runsBefore + (c.runs ? 1u : 0u)) << shown;
        EXPECT_EQ(journal.entries().size(), c.runs ? 1u : 0u) << shown;
        EXPECT_EQ(page.log, c.runs ? kRuntimeLine + L"OK\r\n" : L"") << shown;
    }
}

TEST_F(RuntimeSetupTest, WithoutAUsableLibraryTheStepLeavesNoTrace) {
    struct Case {
        const char* what;
        std::optional<fs::path> library;  // nullopt: none extracted; empty: not a library
    };
    const Case cases[] = {
        {"no library", std::nullopt},
        {"not a library", fs::path()},
        // A library without the setup's functions.
        {"another library", fs::path(CARPENTIX_TEST_MODULE)},
    };
    for (const Case& c : cases) {
        std::wstring folder;
        std::wstring error;
        ASSERT_TRUE(engine::MakeTemporaryFolderName(folder, error));
        work.emplace(folder);
        ASSERT_TRUE(work->Create(error));
        if (c.library && c.library->empty()) {
            writeFile(LibraryPath(), "MZ but nothing a loader takes");
        } else if (c.library) {
            ASSERT_TRUE(fs::is_regular_file(*c.library)) << *c.library;
            fs::copy_file(*c.library, host(LibraryPath()));
        }
        page = testing_support::RecordingPage();
        EXPECT_EQ(RunStep(app::Fresh), RuntimeStepOutcome::NotRun) << c.what;
        EXPECT_TRUE(page.log.empty()) << c.what;
        EXPECT_TRUE(journal.entries().empty()) << c.what;
    }
}

TEST_F(RuntimeSetupTest, TheExtractedFilesAreHeldWhileTheLibraryIsLoadedAndAnyOtherIsRefused) {
    SetInstalledVersion(L"4.09.00.0904");
    ExtractSetup();
    const std::wstring cabinet = work->folder() + L"\\DirectX.cab";
    {
        GraphicsRuntimeSetup setup(*work);
        ASSERT_TRUE(setup.Applies());
        // Neither written nor deleted while the setup may use them.
        EXPECT_FALSE(platform::DeleteFileW(cabinet.c_str()));
        EXPECT_EQ(platform::GetLastError(), platform::ERROR_SHARING_VIOLATION);
        const platform::HANDLE library = platform::CreateFileW(LibraryPath().c_str(), platform::GENERIC_WRITE,
                                                               platform::FILE_SHARE_READ, platform::OPEN_EXISTING, 0);
        EXPECT_EQ(library, platform::INVALID_HANDLE_VALUE);
        if (library != platform::INVALID_HANDLE_VALUE) platform::CloseHandle(library);
    }
    // A file that is not the one the extraction wrote: nothing is loaded.
    ASSERT_TRUE(platform::MoveFileExW(cabinet.c_str(), (cabinet + L".old").c_str(), 0));
    writeFile(cabinet, "another cabinet");
    GraphicsRuntimeSetup setup(*work);
    EXPECT_FALSE(setup.Applies());
    EXPECT_EQ(platform::GetModuleHandleW(LibraryPath().c_str()), nullptr);
}

TEST_F(RuntimeSetupTest, ALibraryInAFolderTheRunDidNotCreateIsNeverLoaded) {
    // Another program made the folder first and placed a library there.
    std::wstring folder;
    std::wstring error;
    ASSERT_TRUE(engine::MakeTemporaryFolderName(folder, error));
    fs::create_directories(host(folder));
    fs::copy_file(BuiltSetup(), host(folder + L"\\DSetup.dll"));
    writeFile(folder + L"\\DirectX.cab", "cabinet");
    engine::TemporaryWorkFolder taken(folder);
    ASSERT_FALSE(taken.Create(error));

    EXPECT_FALSE(GraphicsRuntimeSetup(taken).Applies());
    EXPECT_EQ(engine::RunGraphicsRuntimeStep(taken, app::Fresh, journal, page), RuntimeStepOutcome::NotRun);
    EXPECT_EQ(SetupNumber(L"Setup runs"), std::nullopt);
    EXPECT_EQ(platform::GetModuleHandleW((folder + L"\\DSetup.dll").c_str()), nullptr);
}

}  // namespace
