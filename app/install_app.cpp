#include "app/install_app.h"

#include <array>
#include <utility>
#include <vector>

#include "app/advapi.h"
#include "app/error_text.h"
#include "app/identity.h"
#include "app/languages.h"
#include "app/message_boxes.h"
#include "app/registry_text.h"
#include "app/system_checks.h"
#include "app/texts.h"
#include "app/trusted_file.h"
#include "app/usable_folder.h"
#include "app/version_info.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/shell.h"

namespace app {

namespace {

constexpr unsigned kNotAdministratorText = 126;
constexpr unsigned kCloseProductText = 127;
constexpr const wchar_t* kLanguageValue = L"QuLanguage";
constexpr const wchar_t* kUninstallStringValue = L"UninstallString";
constexpr const wchar_t* kEarlierLogName = L"Uninstall.ulog";

std::wstring UninstallKeyPath(std::uint16_t productCode) {
    return L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + ProductKeyName(productCode);
}

std::wstring CompanyKeyPath() { return L"Software\\" + std::wstring(kCompanyName); }

std::optional<std::wstring> UninstallKeyText(std::uint16_t productCode, const wchar_t* name) {
    RegistryKeyHolder key;
    if (!OpenMachineKey(UninstallKeyPath(productCode), platform::KEY_READ, key)) return std::nullopt;
    return ReadRegistryText(key.get(), name);
}

bool Exists(const std::wstring& path) { return platform::GetFileAttributesW(path.c_str()) != platform::INVALID_FILE_ATTRIBUTES; }

bool FileExists(const std::wstring& path) {
    const platform::DWORD attributes = platform::GetFileAttributesW(path.c_str());
    return attributes != platform::INVALID_FILE_ATTRIBUTES && (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// The value up to its last separator, without the separators before it.
std::wstring FolderPart(const std::wstring& path) {
    const std::size_t last = path.find_last_of(L"\\/");
    if (last == std::wstring::npos) return {};
    std::wstring folder = path.substr(0, last);
    while (!folder.empty() && platform::IsSeparator(folder.back())) folder.pop_back();
    return folder;
}

// The uninstaller's path in an uninstall command, which is quoted when the
// path holds a space: one pair of surrounding double quotes removed.
std::wstring UnquotedCommand(const std::wstring& command) {
    if (command.size() >= 2 && command.front() == L'"' && command.back() == L'"') {
        return command.substr(1, command.size() - 2);
    }
    return command;
}

std::wstring OwnFolder() {
    std::array<wchar_t, platform::MAX_PATH> path{};
    const platform::DWORD written =
        platform::GetModuleFileNameW(nullptr, path.data(), static_cast<platform::DWORD>(path.size()));
    if (written == 0 || written >= path.size()) return {};
    platform::PathRemoveFileSpecW(path.data());
    return std::wstring(path.data());
}

}  // namespace

CInstallApp::CInstallApp(MessageBoxes& boxes, EarlierLog& journal, WizardRun runWizard)
    : productCode_(kProductCode),
      title_(CurrentApplicationTitle()),
      boxes_(boxes),
      journal_(journal),
      runWizard_(std::move(runWizard)) {
    state_.journal = &journal_;
}

bool CInstallApp::InitInstance() {
    if (!ChecksPass()) return false;
    FindInstalledVersion();
    ReadEarlierLog();
    FillDefaults();
    if (runWizard_) runWizard_(state_);
    return false;
}

bool CInstallApp::ChecksPass() {
    if (!ProcessorCheckPassed()) {
        ShowStartupError(static_cast<platform::DWORD>(platform::E_UNEXPECTED), boxes_);
        return false;
    }
    if (!state_.instanceLock.TryTake()) {
        ShowStartupError(platform::ERROR_BUSY, boxes_);
        return false;
    }
    SettleLanguage();
    title_ = ApplicationTitle(true);
    SetCurrentApplicationTitle(title_);
    return RequireAdministrator() && WaitUntilProductClosed();
}

void CInstallApp::SettleLanguage() {
    SetLanguage(DefaultLanguage(kProductLanguageMask));
    {
        RegistryKeyHolder key;
        if (OpenMachineKey(UninstallKeyPath(productCode_), platform::KEY_READ, key)) {
            const std::optional<platform::DWORD> recorded = ReadRegistryDword(key.get(), kLanguageValue);
            if (recorded && *recorded < static_cast<platform::DWORD>(kLanguageCount) &&
                IsProductLanguage(static_cast<int>(*recorded))) {
                SetLanguage(static_cast<int>(*recorded));
            }
        }
    }
    if (!HasInstallerTexts(CurrentLanguage().language)) SetLanguage(kEnglish);
    state_.productLanguage = CurrentLanguage().language;
}

bool CInstallApp::RequireAdministrator() {
    bool administrator = false;
    try {
        administrator = IsAdministrator();
    } catch (const SecurityError& error) {
        // The membership cannot be told: nothing may be changed, so say why
        // and end as for a user without the rights.
        ShowStartupError(static_cast<platform::DWORD>(error.code()), boxes_);
        return false;
    }
    if (!administrator) ShowWarning(Text(kNotAdministratorText));
    return administrator;
}

bool CInstallApp::WaitUntilProductClosed() {
    while (CountRunningInstances() > 1) {
        MessageBoxRequest request;
        request.text = FormatText(kCloseProductText, std::wstring(kProductName));
        request.caption = CurrentApplicationTitle();
        request.icon = MessageIcon::Warning;
        request.buttons = MessageButtons::RetryCancel;
        request.owner = MessageOwner::ActiveWindow;
        if (boxes_.ShowMessageBox(request) != MessageResult::Retry) return false;
    }
    return true;
}

void CInstallApp::FindInstalledVersion() {
    const std::wstring program = FindInstalledProgram();
    if (program.empty()) {
        state_.installKind = Fresh;
        return;
    }
    const VersionInfo installed(program);
    if (!installed.HasFixedPart()) {
        state_.installKind = SameVersion;
        return;
    }
    const std::uint64_t version = installed.FileVersion();
    if (version > kProductFileVersion) {
        state_.installKind = NewerInstalled;
        state_.installedVersionName = installed.DisplayNameWithVersion();
    } else if (version == kProductFileVersion) {
        state_.installKind = SameVersion;
    } else {
        state_.installKind = Update;
        state_.installedVersionName = installed.DisplayNameWithVersion();
        state_.installedFileVersion = version;
    }
}

void CInstallApp::ReadEarlierLog() {
    if (state_.installKind != SameVersion && state_.installKind != Update) {
        journal_.ReadLog(std::nullopt);
        return;
    }
    const std::wstring log = FindEarlierLog();
    if (log.empty()) return;
    journal_.ReadLog(log);
    // A folder the wizard would refuse is not taken over: the default is used.
    if (IsUsableInstallFolder(journal_.earlierInstallFolder())) state_.installFolder = journal_.earlierInstallFolder();
    state_.shortcutFolder = journal_.earlierShortcutFolder();
}

void CInstallApp::FillDefaults() {
    if (state_.installFolder.empty()) state_.installFolder = ProductFolderBelow(platform::CSIDL_PROGRAM_FILES, productCode_);
    if (state_.shortcutFolder.empty()) {
        state_.shortcutFolder = ProductFolderBelow(platform::CSIDL_COMMON_PROGRAMS, productCode_);
        if (state_.shortcutFolder.empty()) {
            state_.shortcutFolder = ProductFolderBelow(platform::CSIDL_PROGRAMS, productCode_);
        }
    }
    state_.menuShortcut = true;
    state_.desktopShortcut = true;
    state_.customMode = false;
}

void CInstallApp::ShowWarning(const std::wstring& text) {
    MessageBoxRequest request;
    request.text = text;
    request.caption = CurrentApplicationTitle();
    request.icon = MessageIcon::Warning;
    request.buttons = MessageButtons::Ok;
    request.owner = MessageOwner::ActiveWindow;
    boxes_.ShowMessageBox(request);
}

std::int32_t CInstallApp::GetInstallKind(std::wstring* versionText) const {
    if (versionText != nullptr && (state_.installKind == Update || state_.installKind == NewerInstalled)) {
        *versionText = state_.installedVersionName;
    }
    return state_.installKind;
}

std::wstring CInstallApp::FindInstalledProgram() {
    if (installedProgram_) return *installedProgram_;
    installedProgram_ = std::wstring();
    RegistryKeyHolder key;
    if (!OpenMachineKey(CompanyKeyPath(), platform::MAXIMUM_ALLOWED, key)) return {};
    const std::wstring valueName = ProductKeyName(productCode_) + L" Path";
    const std::optional<std::wstring> path = ReadRegistryText(key.get(), valueName.c_str());
    if (path && !path->empty() && Exists(*path)) installedProgram_ = *path;
    return *installedProgram_;
}

std::wstring CInstallApp::FindEarlierLog() {
    std::vector<std::wstring> folders;
    if (const std::optional<std::wstring> uninstaller = UninstallKeyText(productCode_, kUninstallStringValue)) {
        folders.push_back(FolderPart(UnquotedCommand(*uninstaller)));
    }
    if (std::wstring own = OwnFolder(); !own.empty()) folders.push_back(std::move(own));
    const std::wstring program = FindInstalledProgram();
    if (!program.empty()) folders.push_back(FolderPart(program));
    // A log a standard user could have written (beside the installer in
    // Downloads, say) would steer the elevated run: it counts as absent.
    for (const std::wstring& folder : folders) {
        const std::wstring candidate = platform::JoinPath(folder, kEarlierLogName);
        if (FileExists(candidate) && IsTrustedInstallationFile(candidate)) return candidate;
    }
    return {};
}

}  // namespace app
