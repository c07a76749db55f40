// Start-up of the installer against prepared machines: the checks before the
// wizard, the language, the earlier installation and its version, the
// earlier uninstall log and the default folders; and the process checks that
// end the process before start-up.

#include "app/install_app.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/access_rights.h"
#include "app/identity.h"
#include "app/install_state.h"
#include "app/languages.h"
#include "app/protected_access.h"
#include "app/system_checks.h"
#include "app/texts.h"
#include "app/message_boxes.h"
#include "app/instance_counter.h"
#include "app/instance_lock.h"
#include "platform/error.h"
#include "platform/module.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/second_process.h"
#include "tests/support/wine.h"
#include "tools/resstamp/lib/res_writer.h"
#include "tools/resstamp/lib/version_builder.h"

namespace {

using app::MessageBoxRequest;
using app::MessageResult;
using testing_support::SecondProcess;

const std::wstring kCloseProduct = L"You should close 'Carpentix' before continuing Installation.";
const std::wstring kNotAdministrator = L"You should have Administrator Rights in order to proceed to Installation.";
const std::wstring kBusy = L"The requested resource is in use.";
const std::wstring kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Carpentix 7";
const std::wstring kProgramPath = L"C:\\Apps\\Carpentix 7\\Carpentix.exe";

// The screen: records every box, answers from a list (then as closing the
// box would), and keeps what the wizard was shown.
class FakeUi : public app::MessageBoxes {
public:
    MessageResult ShowMessageBox(const MessageBoxRequest& request) override {
        boxes.push_back(request);
        if (beforeAnswer) beforeAnswer(request);
        if (!answers.empty()) {
            const MessageResult answer = answers.front();
            answers.pop_front();
            return answer;
        }
        return request.buttons == app::MessageButtons::Ok ? MessageResult::Ok : MessageResult::Cancel;
    }
    // The wizard run start-up is given.
    app::WizardRun wizard() {
        return [this](app::InstallState& state) {
            ++wizards;
            shown = app::DescribeInstallState(state);
        };
    }

    std::vector<std::wstring> texts() const {
        std::vector<std::wstring> result;
        for (const auto& box : boxes) result.push_back(box.text);
        return result;
    }
    std::string shownValue(const std::string& name) const {
        for (const auto& [field, value] : shown) {
            if (field == name) return value;
        }
        return "<absent>";
    }

    std::deque<MessageResult> answers;
    std::function<void(const MessageBoxRequest&)> beforeAnswer;
    std::vector<MessageBoxRequest> boxes;
    int wizards = 0;
    std::vector<std::pair<std::string, std::string>> shown;
};

// The journal's earlier-log reader: records what it is asked to read and
// gives the folders a log would hold.
class FakeEarlierLog : public app::EarlierLog {
public:
    void ReadLog(const std::optional<std::wstring>& path) override { reads.push_back(path); }
    std::wstring earlierInstallFolder() const override { return installFolder; }
    std::wstring earlierShortcutFolder() const override { return shortcutFolder; }

    std::vector<std::optional<std::wstring>> reads;
    std::wstring installFolder;
    std::wstring shortcutFolder;
};

std::vector<platform::BYTE> TextBytes(const std::wstring& text, bool terminate = true) {
    std::vector<platform::BYTE> bytes;
    for (const std::byte b : platform::WideToUtf16LeBytes(text, terminate)) bytes.push_back(static_cast<platform::BYTE>(b));
    return bytes;
}

std::vector<platform::BYTE> DwordBytes(platform::DWORD value, std::size_t size = 4) {
    std::vector<platform::BYTE> bytes(size, 0);
    for (std::size_t i = 0; i < size && i < 4; ++i) bytes[i] = static_cast<platform::BYTE>(value >> (8 * i));
    return bytes;
}

resbuilder::VersionDescription ProductVersion(std::uint64_t version, const std::wstring& versionText) {
    resbuilder::VersionDescription described;
    described.fileVersion = version;
    described.productVersion = version;
    described.stringTables = {{L"040904b0", {{L"ProductName", L"Carpentix"}, {L"ProductVersion", versionText}}}};
    described.translations = {{0x0409, 1200}};
    return described;
}

// Wine keeps no owner or list with a file: every file reads as the user's.
constexpr const char* kNoOwners = "a file's owner and list are made from its Unix owner and permission bits";

// The list an installation folder has: the administrators' alone.
bool ProtectAsInstalled(const std::wstring& folder) {
    return app::ProtectForSystemAndAdministrators(folder, platform::OBJECT_INHERIT_ACE | platform::CONTAINER_INHERIT_ACE);
}

class StartupTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // Every case starts under an English user locale.
        SKIP_UNLESS_SETTINGS_ARE_OWN();
        ASSERT_TRUE(testing_support::MachineTest::setSetting("user.lcid", "0x0409"));
        ASSERT_TRUE(testing_support::MachineTest::setSetting("user.langid", "0x0409"));
        ASSERT_TRUE(testing_support::MachineTest::setSetting("cpu.sse2", "yes"));
        app::CheckProcessor(ui);
        app::RegisterRunningInstance();
    }
    void TearDown() override {
        application.reset();
        app::UnregisterRunningInstance();
        MachineTest::TearDown();
    }

    void SetValue(const std::wstring& key, const wchar_t* name, platform::DWORD type,
                  const std::vector<platform::BYTE>& bytes) {
        platform::HKEY handle = nullptr;
        ASSERT_EQ(platform::RegCreateKeyExW(platform::HKEY_LOCAL_MACHINE, key.c_str(), 0, platform::KEY_ALL_ACCESS,
                                            &handle, nullptr),
                  platform::ERROR_SUCCESS);
        EXPECT_EQ(platform::RegSetValueExW(handle, name, type, bytes.data(), static_cast<platform::DWORD>(bytes.size())),
                  platform::ERROR_SUCCESS);
        platform::RegCloseKey(handle);
    }
    void SetText(const std::wstring& key, const wchar_t* name, const std::wstring& text) {
        SetValue(key, name, platform::REG_SZ, TextBytes(text));
    }

    // A main program at path, with the version resource of described (none when
    // nullopt), registered as the installed program.
    void InstallProgram(const std::optional<resbuilder::VersionDescription>& described, const std::wstring& path = kProgramPath) {
        writeFile(path, "MZ stand-in of a program");
        if (described) {
            const std::vector<std::byte> res = resbuilder::WriteRes(
                {{platform::RT_VERSION, 1, 0x0409, resbuilder::BuildVersionResource(*described)}});
            ASSERT_TRUE(attachResources(path, res));
        }
        SetText(L"Software\\Quillon", L"Carpentix 7 Path", path);
    }

    // Runs start-up; the application stays for inspection.
    app::CInstallApp& Start() {
        application = std::make_unique<app::CInstallApp>(ui, journal, ui.wizard());
        EXPECT_FALSE(application->InitInstance());
        return *application;
    }

    FakeUi ui;
    FakeEarlierLog journal;
    std::unique_ptr<app::CInstallApp> application;
};

TEST_F(StartupTest, FreshMachineRunsTheWizardWithTheDefaults) {
    app::CInstallApp& installer = Start();
    EXPECT_EQ(ui.texts(), std::vector<std::wstring>{});
    ASSERT_EQ(ui.wizards, 1);
    const app::InstallState& state = installer.state();
    EXPECT_EQ(state.installKind, app::Fresh);
    EXPECT_TRUE(state.instanceLock.owned());
    EXPECT_TRUE(state.menuShortcut);
    EXPECT_TRUE(state.desktopShortcut);
    EXPECT_FALSE(state.customMode);
    EXPECT_EQ(state.installedFileVersion, 0u);
    EXPECT_EQ(state.productLanguage, app::kEnglish);
    EXPECT_EQ(installer.title(), L"Installer \u2013 Carpentix 7.10p");
    EXPECT_EQ(app::CurrentApplicationTitle(), installer.title());
    EXPECT_EQ(journal.reads, std::vector<std::optional<std::wstring>>{std::nullopt});

    // What the wizard was given, as the transcript shows it.
    EXPECT_EQ(ui.shownValue("installKind"), "0");
    EXPECT_EQ(ui.shownValue("instanceLock"), "owned");
    EXPECT_EQ(ui.shownValue("installFolder"), "C:\\Program Files (x86)\\Quillon\\Carpentix 7");
    EXPECT_EQ(ui.shownValue("menuShortcut"), "true");
    EXPECT_EQ(ui.shownValue("installedFileVersion"), "0x0000000000000000");
    EXPECT_EQ(ui.shownValue("journal"), "none");
    EXPECT_EQ(ui.shownValue("productLanguage"), "1");
}

TEST_F(StartupTest, InstallKindFollowsTheInstalledVersion) {
    struct Case {
        const char* what;
        std::optional<std::uint64_t> version;  // nullopt: no version resource
        std::wstring versionText;
        std::int32_t kind;
        std::uint64_t installedFileVersion;
        std::wstring versionName;
    };
    const std::vector<Case> cases{
        {"same", app::PackVersion(7, 10, 16, 1), L"7.10p", app::SameVersion, 0, L""},
        {"older build", app::PackVersion(7, 10, 16, 0), L"7.10o", app::Update, 0x0007000A00100000ull,
         L"Carpentix 7.10o"},
        {"older minor", app::PackVersion(7, 9, 0, 0), L"7.9", app::Update, 0x0007000900000000ull, L"Carpentix 7.9"},
        {"newer build", app::PackVersion(7, 10, 16, 2), L"7.10q", app::NewerInstalled, 0, L"Carpentix 7.10q"},
        {"newer major", app::PackVersion(8, 0, 0, 0), L"8.0", app::NewerInstalled, 0, L"Carpentix 8.0"},
        {"no version resource", std::nullopt, L"", app::SameVersion, 0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui = FakeUi();
        std::optional<resbuilder::VersionDescription> described;
        if (c.version) described = ProductVersion(*c.version, c.versionText);
        InstallProgram(described);

        app::CInstallApp& installer = Start();
        EXPECT_EQ(ui.wizards, 1);
        EXPECT_EQ(installer.state().installKind, c.kind);
        EXPECT_EQ(installer.state().installedFileVersion, c.installedFileVersion);
        EXPECT_EQ(installer.state().installedVersionName, c.versionName);
        std::wstring versionText = L"untouched";
        EXPECT_EQ(installer.GetInstallKind(&versionText), c.kind);
        EXPECT_EQ(versionText, c.versionName.empty() ? L"untouched" : c.versionName);
        EXPECT_EQ(installer.GetInstallKind(nullptr), c.kind);
        application.reset();
    }
}

TEST_F(StartupTest, RegisteredPathCountsOnlyWhenAcceptableAndPresent) {
    struct Case {
        const char* what;
        platform::DWORD type;
        std::vector<platform::BYTE> bytes;
        std::int32_t kind;
    };
    std::vector<platform::BYTE> odd = TextBytes(kProgramPath);
    odd.push_back(0);
    const std::vector<Case> cases{
        {"text", platform::REG_SZ, TextBytes(kProgramPath), app::SameVersion},
        {"expandable text", platform::REG_EXPAND_SZ, TextBytes(kProgramPath), app::SameVersion},
        {"unterminated", platform::REG_SZ, TextBytes(kProgramPath, false), app::Fresh},
        {"odd size", platform::REG_SZ, odd, app::Fresh},
        {"empty", platform::REG_SZ, {}, app::Fresh},
        {"only the terminator", platform::REG_SZ, TextBytes(L""), app::Fresh},
        {"pointing to nothing", platform::REG_SZ, TextBytes(L"C:\\Gone\\Carpentix.exe"), app::Fresh},
    };
    writeFile(kProgramPath, "MZ without version resource");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui = FakeUi();
        journal = FakeEarlierLog();
        SetValue(L"Software\\Quillon", L"Carpentix 7 Path", c.type, c.bytes);
        app::CInstallApp& installer = Start();
        EXPECT_EQ(installer.state().installKind, c.kind);
        EXPECT_EQ(installer.FindInstalledProgram(), c.kind == app::Fresh ? L"" : kProgramPath);
        EXPECT_EQ(installer.state().installFolder, L"C:\\Program Files (x86)\\Quillon\\Carpentix 7");
        application.reset();
    }
}

TEST_F(StartupTest, WithoutTheRegisteredPathTheRunIsFreshEvenWithAnUninstallRecord) {
    writeFile(L"C:\\Apps\\Carpentix 7\\Uninstall.ulog", "log");
    SetText(kUninstallKey, L"UninstallString", L"C:\\Apps\\Carpentix 7\\Uninstall.exe");
    app::CInstallApp& installer = Start();
    EXPECT_EQ(installer.state().installKind, app::Fresh);
    EXPECT_EQ(journal.reads, std::vector<std::optional<std::wstring>>{std::nullopt});
}

TEST_F(StartupTest, InstalledProgramIsFoundOnceAndKept) {
    InstallProgram(std::nullopt);
    app::CInstallApp& installer = Start();
    ASSERT_EQ(installer.FindInstalledProgram(), kProgramPath);
    std::filesystem::remove(host(kProgramPath));
    EXPECT_EQ(installer.FindInstalledProgram(), kProgramPath);
}

TEST_F(StartupTest, LanguageRecordedByTheEarlierInstallation) {
    struct Case {
        const char* what;
        platform::DWORD type;
        std::vector<platform::BYTE> bytes;
        int language;
        std::wstring title;
    };
    const std::wstring english = L"Installer \u2013 Carpentix 7.10p";
    const std::vector<Case> cases{
        {"German", platform::REG_DWORD, DwordBytes(2), app::kGerman, L""},
        {"Polish: no installer texts", platform::REG_DWORD, DwordBytes(15), app::kEnglish, english},
        {"Danish: not a product language", platform::REG_DWORD, DwordBytes(6), app::kEnglish, english},
        {"out of every table", platform::REG_DWORD, DwordBytes(0x10002), app::kEnglish, english},
        {"German as binary", platform::REG_BINARY, DwordBytes(2), app::kGerman, L""},
        {"German in eight bytes", platform::REG_QWORD, DwordBytes(2, 8), app::kEnglish, english},
        {"German in two bytes", platform::REG_BINARY, DwordBytes(2, 2), app::kEnglish, english},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui = FakeUi();
        SetValue(kUninstallKey, L"QuLanguage", c.type, c.bytes);
        app::CInstallApp& installer = Start();
        EXPECT_EQ(app::CurrentLanguage().language, c.language);
        EXPECT_EQ(installer.state().productLanguage, c.language);
        EXPECT_EQ(installer.title(), c.title.empty() ? app::ApplicationTitle(true) : c.title);
        EXPECT_EQ(ui.texts(), std::vector<std::wstring>{});
        EXPECT_EQ(ui.wizards, 1);
        application.reset();
    }
    // German really has texts of its own.
    SetValue(kUninstallKey, L"QuLanguage", platform::REG_DWORD, DwordBytes(2));
    app::CInstallApp& installer = Start();
    EXPECT_NE(installer.title(), english);
}

TEST_F(StartupTest, UserWithoutAdministratorRightsIsStopped) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    struct Case {
        const char* what;
        const char* administrator;
        const char* elevated;
    };
    const std::vector<Case> cases{
        {"standard user", "no", "no"},
        {"filtered token of an administrator", "yes", "no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui = FakeUi();
        journal = FakeEarlierLog();
        ASSERT_TRUE(testing_support::MachineTest::setSetting("token.administrator", c.administrator));
        ASSERT_TRUE(testing_support::MachineTest::setSetting("token.elevated", c.elevated));
        Start();
        ASSERT_EQ(ui.texts(), std::vector<std::wstring>{kNotAdministrator});
        EXPECT_EQ(ui.boxes[0].icon, app::MessageIcon::Warning);
        EXPECT_EQ(ui.boxes[0].buttons, app::MessageButtons::Ok);
        EXPECT_EQ(ui.boxes[0].caption, std::optional<std::wstring>(L"Installer \u2013 Carpentix 7.10p"));
        EXPECT_EQ(ui.wizards, 0);
        EXPECT_TRUE(journal.reads.empty());
        application.reset();
    }
}

// The product's main program running as a second registered process.
class RunningProduct {
public:
    RunningProduct()
        : process_([](SecondProcess::Channel& channel) {
              {
                  app::InstanceCounter counter;
                  channel.Signal();
                  channel.Await();
              }
              channel.Signal();
              return 0;
          }) {
        running_ = process_.WaitForSignal();
    }
    bool running() const { return running_; }
    // Closes it and waits until it has taken its unit back.
    void Close() {
        process_.Go();
        process_.WaitForSignal();
        process_.Join();
    }

private:
    SecondProcess process_;
    bool running_ = false;
};

TEST_F(StartupTest, RunningProductIsReportedUntilCancel) {
    RunningProduct product;
    ASSERT_TRUE(product.running());
    ui.answers = {MessageResult::Retry, MessageResult::Cancel};
    Start();
    ASSERT_EQ(ui.texts(), (std::vector<std::wstring>{kCloseProduct, kCloseProduct}));
    EXPECT_EQ(ui.boxes[0].icon, app::MessageIcon::Warning);
    EXPECT_EQ(ui.boxes[0].buttons, app::MessageButtons::RetryCancel);
    EXPECT_EQ(ui.wizards, 0);
    EXPECT_TRUE(journal.reads.empty());
    product.Close();
}

TEST_F(StartupTest, RetryAfterClosingTheProductGoesOn) {
    RunningProduct product;
    ASSERT_TRUE(product.running());
    ui.answers = {MessageResult::Retry};
    ui.beforeAnswer = [&product](const MessageBoxRequest&) { product.Close(); };
    Start();
    EXPECT_EQ(ui.texts(), std::vector<std::wstring>{kCloseProduct});
    EXPECT_EQ(ui.wizards, 1);
}

TEST_F(StartupTest, SecondInstallerStopsWithTheBusyError) {
    SecondProcess first([](SecondProcess::Channel& channel) {
        app::InstanceLock lock;
        if (!lock.TryTake()) return 1;
        channel.Signal();
        channel.Await();
        return 0;
    });
    ASSERT_TRUE(first.WaitForSignal());
    app::CInstallApp& installer = Start();
    ASSERT_EQ(ui.texts(), std::vector<std::wstring>{kBusy});
    EXPECT_EQ(ui.boxes[0].icon, app::MessageIcon::Warning);
    EXPECT_EQ(ui.wizards, 0);
    EXPECT_FALSE(installer.state().instanceLock.owned());
    // The first installer still holds its lock.
    first.Go();
    EXPECT_EQ(first.Join(), 0);
}

TEST_F(StartupTest, EarlierLogGivesTheFoldersOfSameVersionAndUpdate) {
    SKIP_UNDER_WINE(kNoOwners);
    const std::wstring logNextToUninstaller = L"C:\\Apps\\Carpentix 7\\Uninstall\\Uninstall.ulog";
    const std::wstring logNextToProgram = L"C:\\Apps\\Carpentix 7\\Uninstall.ulog";
    struct Case {
        const char* what;
        std::uint64_t version;
        std::optional<std::wstring> uninstallString;
        std::vector<std::wstring> logs;         // files written
        std::optional<std::wstring> expected;  // the log read; nullopt: none asked for
        bool readNone;                          // ReadLog(none) was called
    };
    const std::vector<Case> cases{
        {"update, log next to the uninstaller", app::PackVersion(7, 9, 0, 0),
         L"C:\\Apps\\Carpentix 7\\Uninstall\\Uninstall.exe", {logNextToUninstaller, logNextToProgram},
         logNextToUninstaller, false},
        {"update, separators doubled before the uninstaller", app::PackVersion(7, 9, 0, 0),
         L"C:\\Apps\\Carpentix 7\\Uninstall\\\\/Uninstall.exe", {logNextToUninstaller}, logNextToUninstaller,
         false},
        // The installer quotes the uninstaller's path when it holds a space.
        {"update, uninstaller quoted", app::PackVersion(7, 9, 0, 0),
         L"\"C:\\Apps\\Carpentix 7\\Uninstall\\Uninstall.exe\"", {logNextToUninstaller}, logNextToUninstaller,
         false},
        {"same version, log next to the program", app::PackVersion(7, 10, 16, 1), std::nullopt, {logNextToProgram},
         logNextToProgram, false},
        {"update, no log next to the uninstaller", app::PackVersion(7, 9, 0, 0),
         L"C:\\Apps\\Carpentix 7\\Uninstall\\Uninstall.exe", {logNextToProgram}, logNextToProgram, false},
        {"update without any log", app::PackVersion(7, 9, 0, 0), std::nullopt, {}, std::nullopt, false},
        {"newer installed: never read", app::PackVersion(8, 0, 0, 0),
         L"C:\\Apps\\Carpentix 7\\Uninstall\\Uninstall.exe", {logNextToUninstaller}, std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui = FakeUi();
        journal = FakeEarlierLog();
        journal.installFolder = L"D:\\Earlier\\Carpentix";
        journal.shortcutFolder = L"C:\\Earlier\\Shortcuts";
        platform::RegDeleteTreeW(platform::HKEY_LOCAL_MACHINE, kUninstallKey.c_str());
        std::filesystem::remove_all(host(L"C:\\Apps"));
        InstallProgram(ProductVersion(c.version, L"7.x"));
        if (c.uninstallString) SetText(kUninstallKey, L"UninstallString", *c.uninstallString);
        for (const auto& log : c.logs) writeFile(log, "log");
        ASSERT_TRUE(ProtectAsInstalled(L"C:\\Apps"));

        app::CInstallApp& installer = Start();
        if (c.expected) {
            EXPECT_EQ(journal.reads, std::vector<std::optional<std::wstring>>{c.expected});
            EXPECT_EQ(installer.state().installFolder, journal.installFolder);
            EXPECT_EQ(installer.state().shortcutFolder, journal.shortcutFolder);
        } else {
            const std::vector<std::optional<std::wstring>> none{std::nullopt};
            EXPECT_EQ(journal.reads, c.readNone ? none : std::vector<std::optional<std::wstring>>{});
            EXPECT_EQ(installer.state().installFolder, L"C:\\Program Files (x86)\\Quillon\\Carpentix 7");
        }
        application.reset();
    }
}

TEST_F(StartupTest, LogWithoutFoldersLeavesTheDefaults) {
    SKIP_UNDER_WINE(kNoOwners);
    InstallProgram(ProductVersion(app::PackVersion(7, 9, 0, 0), L"7.9"));
    writeFile(L"C:\\Apps\\Carpentix 7\\Uninstall.ulog", "log");
    ASSERT_TRUE(ProtectAsInstalled(L"C:\\Apps"));
    app::CInstallApp& installer = Start();
    ASSERT_EQ(journal.reads.size(), 1u);
    EXPECT_EQ(installer.state().installFolder, L"C:\\Program Files (x86)\\Quillon\\Carpentix 7");
    EXPECT_EQ(installer.state().shortcutFolder,
              L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quillon\\Carpentix 7");
}

// A log where a standard user could have written it (beside the installer
// in Downloads, in a folder of C:\\) would steer the elevated run: it counts
// as absent, and the next place is tried.
TEST_F(StartupTest, ALogAStandardUserCouldHaveWrittenIsNotRead) {
    SKIP_UNDER_WINE(kNoOwners);
    const std::wstring logNextToUninstaller = L"C:\\Apps\\Carpentix 7\\Uninstall\\Uninstall.ulog";
    const std::wstring logNextToProgram = L"C:\\Apps\\Carpentix 7\\Uninstall.ulog";
    InstallProgram(ProductVersion(app::PackVersion(7, 9, 0, 0), L"7.9"));
    SetText(kUninstallKey, L"UninstallString", L"C:\\Apps\\Carpentix 7\\Uninstall\\Uninstall.exe");
    writeFile(logNextToUninstaller, "planted");
    writeFile(logNextToProgram, "log");
    // C:\\Apps lets Authenticated Users modify what lies in it: nothing is read.
    Start();
    EXPECT_EQ(journal.reads, std::vector<std::optional<std::wstring>>{});
    application.reset();

    // The program's folder made the administrators' alone, the uninstaller's
    // folder still the users': the log beside the program is the one read.
    journal = FakeEarlierLog();
    ASSERT_TRUE(ProtectAsInstalled(L"C:\\Apps"));
    ASSERT_TRUE(app::GrantUsersAccess(L"C:\\Apps\\Carpentix 7\\Uninstall", app::kSharedFolderAccess,
                                      app::kSharedFolderAceFlags));
    Start();
    EXPECT_EQ(journal.reads, std::vector<std::optional<std::wstring>>{logNextToProgram});
}

TEST_F(StartupTest, DefaultFoldersFollowTheSystemsFolders) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> settings;
        std::wstring installFolder;
        std::wstring shortcutFolder;
    };
    const std::vector<Case> cases{
        {"all users' programs", {{"folder.program_files", "D:\\Apps"}},
         L"D:\\Apps\\Quillon\\Carpentix 7",
         L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quillon\\Carpentix 7"},
        {"all users' programs not available",
         {{"folder.common_programs", "none"}, {"folder.programs", "C:\\Users\\Ada\\Start\\Programs"}},
         L"C:\\Program Files (x86)\\Quillon\\Carpentix 7", L"C:\\Users\\Ada\\Start\\Programs\\Quillon\\Carpentix 7"},
        {"no program files folder", {{"folder.program_files", "none"}}, L"",
         L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quillon\\Carpentix 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::pair<const char*, std::string>> before;
        for (const auto& [name, value] : c.settings) {
            before.emplace_back(name, setting(name).value_or(""));
            ASSERT_TRUE(testing_support::MachineTest::setSetting(name, value));
        }
        app::CInstallApp& installer = Start();
        EXPECT_EQ(installer.state().installFolder, c.installFolder);
        EXPECT_EQ(installer.state().shortcutFolder, c.shortcutFolder);
        for (const auto& [name, value] : before) ASSERT_TRUE(testing_support::MachineTest::setSetting(name, value));
        application.reset();
    }
}

TEST_F(StartupTest, FoldersTooLongForAPathBufferStayEmpty) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    const std::string longFolder = "C:\\" + std::string(240, 'x');
    ASSERT_TRUE(testing_support::MachineTest::setSetting("folder.program_files", longFolder));
    app::CInstallApp& installer = Start();
    EXPECT_EQ(installer.state().installFolder, L"");
    EXPECT_EQ(ui.wizards, 1);
}

// The checks made while the process initialises end the process; they run
// in a child process of the test.
class ProcessChecksDeathTest : public testing_support::MachineTest {};

// Shows every box on standard error, where the test can see it.
class StderrUi : public app::MessageBoxes {
public:
    MessageResult ShowMessageBox(const MessageBoxRequest& request) override {
        std::fprintf(stderr, "box icon=%d caption=%s taskModal=%d setForeground=%d text=%s\n",
                     static_cast<int>(request.icon), request.caption ? "own" : "default", request.taskModal ? 1 : 0,
                     request.setForeground ? 1 : 0, platform::WideToUtf8(request.text).c_str());
        return MessageResult::Ok;
    }
};

TEST_F(ProcessChecksDeathTest, ProcessorWithoutSse2EndsWithExitCode1) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    ASSERT_TRUE(testing_support::MachineTest::setSetting("cpu.sse2", "no"));
    StderrUi ui;
    EXPECT_EXIT(app::CheckProcessor(ui), testing::ExitedWithCode(1),
                "box icon=1 caption=default taskModal=0 setForeground=0 text=This Version is not compatible with "
                "your Configuration\\.\n\nCette version n'est pas compatible avec votre configuration\\.\n\nDiese "
                "Version ist nicht mit Ihrer Konfiguration kompatibel\\.");
}

TEST_F(ProcessChecksDeathTest, FailedInitialisationEndsWithExitCodeMinus11) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    const std::vector<std::pair<const char*, const char*>> cases{
        {"comctl32.version", "5.82"},
        {"folder.common_appdata", "none"},
        {"folder.appdata", "none"},
        {"folder.personal", "none"},
        {"system.missing-exports", "comctl32.dll!DllGetVersion"},
    };
    for (const auto& [name, value] : cases) {
        SCOPED_TRACE(name);
        const std::string before = setting(name).value_or("");
        ASSERT_TRUE(testing_support::MachineTest::setSetting(name, value));
        StderrUi ui;
        EXPECT_EXIT(app::InitializeProcess(ui), testing::ExitedWithCode(245),
                    "box icon=1 caption=default taskModal=1 setForeground=1 text=Initialization Error\n");
        ASSERT_TRUE(testing_support::MachineTest::setSetting(name, before));
    }
}

class ProcessInitialisationTest : public testing_support::MachineTest {
protected:
    void TearDown() override {
        app::UnregisterRunningInstance();
        MachineTest::TearDown();
    }
};

TEST_F(ProcessInitialisationTest, SettlesTheFoldersAndRegistersTheProcess) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    ASSERT_TRUE(testing_support::MachineTest::setSetting("folder.common_appdata", "D:\\Data"));
    ASSERT_TRUE(testing_support::MachineTest::setSetting("folder.appdata", "C:\\Users\\Ada\\Roaming"));
    ASSERT_TRUE(testing_support::MachineTest::setSetting("folder.personal", "C:\\Users\\Ada\\Documents"));
    StderrUi ui;
    app::InitializeProcess(ui);

    const app::MakerFolders& folders = app::ProcessMakerFolders();
    EXPECT_EQ(folders.commonAppData, L"D:\\Data\\Quillon");
    EXPECT_EQ(folders.appData, L"C:\\Users\\Ada\\Roaming\\Quillon");
    EXPECT_EQ(folders.documents, L"C:\\Users\\Ada\\Documents");
    EXPECT_EQ(app::CountRunningInstances(), 1u);
    const platform::UINT mode = platform::GetErrorMode();
    EXPECT_NE(mode & platform::SEM_FAILCRITICALERRORS, 0u);
    EXPECT_NE(mode & platform::SEM_NOOPENFILEERRORBOX, 0u);

    app::UnregisterRunningInstance();
    EXPECT_EQ(app::CountRunningInstances(), 0u);
}

}  // namespace
