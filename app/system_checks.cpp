#include "app/system_checks.h"

#include <array>
#include <locale>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/accounts.h"
#include "app/advapi.h"
#include "app/identity.h"
#include "app/instance_counter.h"
#include "app/runtime_locale.h"
#include "app/message_boxes.h"
#include "app/version_info.h"
#include "platform/commctrl.h"
#include "platform/locale.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/security.h"
#include "platform/shell.h"

namespace app {

namespace {

constexpr platform::DWORD kCommonControls6 = 0x00060000;
constexpr platform::DWORD kCommonControlClasses =
    platform::ICC_WIN95_CLASSES | platform::ICC_STANDARD_CLASSES | platform::ICC_LINK_CLASS;

bool& ProcessorFlag() {
    static bool passed = false;
    return passed;
}

std::optional<MakerFolders>& SettledFolders() {
    static std::optional<MakerFolders> folders;
    return folders;
}

std::unique_ptr<InstanceCounter>& ProcessCounter() {
    static std::unique_ptr<InstanceCounter> counter;
    return counter;
}

bool TryLocale(const std::string& name, std::locale* out) {
    try {
        *out = std::locale(name);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

platform::HMODULE CommonControlsModule() {
    if (platform::HMODULE loaded = platform::GetModuleHandleW(L"comctl32.dll")) return loaded;
    return platform::LoadLibraryW(L"comctl32.dll");
}

// Major version in the upper 16 bits, minor in the lower; nullopt when the
// library does not answer.
std::optional<platform::DWORD> CommonControlsVersion(platform::HMODULE module) {
    auto* getVersion = reinterpret_cast<platform::DLLGETVERSIONPROC>(platform::GetProcAddress(module, "DllGetVersion"));
    if (getVersion == nullptr) return std::nullopt;
    platform::DLLVERSIONINFO info{};
    info.cbSize = sizeof(info);
    if (platform::FAILED(getVersion(&info))) return std::nullopt;
    return (info.dwMajorVersion << 16) | (info.dwMinorVersion & 0xFFFFu);
}

// A known folder with a name appended when asked; nullopt when the system
// cannot name it.
std::optional<std::wstring> KnownFolder(int csidl, const wchar_t* append = nullptr) {
    std::array<wchar_t, platform::MAX_PATH> path{};
    if (platform::FAILED(
            platform::SHGetFolderPathW(nullptr, csidl, nullptr, platform::SHGFP_TYPE_CURRENT, path.data()))) {
        return std::nullopt;
    }
    if (append != nullptr && !platform::PathAppendW(path.data(), append)) return std::nullopt;
    path.back() = L'\0';
    return std::wstring(path.data());
}

void ShowInitializationError(MessageBoxes& boxes) {
    MessageBoxRequest request;
    request.text = kInitializationErrorText;
    request.icon = MessageIcon::Error;
    request.buttons = MessageButtons::Ok;
    request.owner = MessageOwner::None;
    request.taskModal = true;
    request.setForeground = true;
    boxes.ShowMessageBox(request);
}

// Steps 2 to 6 of the initialisation; false when one fails.
bool InitializeSteps() {
    try {
        return UseUserRuntimeLocale() && RequireCommonControls() && SettleMakerFolders() &&
               !ApplicationIdentity().empty();
    } catch (...) {
        return false;
    }
}

}  // namespace

void CheckProcessor(MessageBoxes& boxes) {
    if (platform::IsProcessorFeaturePresent(platform::PF_XMMI64_INSTRUCTIONS_AVAILABLE)) {
        ProcessorFlag() = true;
        return;
    }
    MessageBoxRequest request;
    request.text = kIncompatibleProcessorText;
    request.icon = MessageIcon::Error;
    request.buttons = MessageButtons::Ok;
    request.owner = MessageOwner::None;
    boxes.ShowMessageBox(request);
    platform::ExitProcess(kIncompatibleProcessorExitCode);
}

bool ProcessorCheckPassed() { return ProcessorFlag(); }

void InitializeProcess(MessageBoxes& boxes) {
    // No system boxes of its own for unreachable drives and files.
    platform::SetErrorMode(platform::GetErrorMode() | platform::SEM_FAILCRITICALERRORS |
                           platform::SEM_NOOPENFILEERRORBOX);
    if (!InitializeSteps()) {
        ShowInitializationError(boxes);
        platform::ExitProcess(kInitializationErrorExitCode);
    }
    RegisterRunningInstance();
}

bool UseUserRuntimeLocale() {
    platform::UseProcessWideRuntimeLocale();
    const std::string name = platform::RuntimeLocaleName(SystemLocaleName(platform::GetUserDefaultLCID()));
    std::locale chosen;
    if (name.empty() || !TryLocale(name, &chosen)) {
        // A runtime that knows no locale by name (the C++ runtime of the
        // Windows build knows only "C") may also refuse the empty name,
        // when the environment names a locale: its own default is then "C".
        if (!TryLocale("", &chosen)) chosen = std::locale::classic();
    }
    std::locale::global(chosen);
    return std::has_facet<std::ctype<wchar_t>>(std::locale());
}

bool RequireCommonControls() {
    // Loaded for the rest of the process: the windows use it from now on.
    const platform::HMODULE module = CommonControlsModule();
    if (module == nullptr) return false;
    const std::optional<platform::DWORD> version = CommonControlsVersion(module);
    if (!version || *version < kCommonControls6) return false;

    auto* initialize = reinterpret_cast<platform::INITCOMMONCONTROLSEXPROC>(
        platform::GetProcAddress(module, "InitCommonControlsEx"));
    if (initialize == nullptr) return false;
    platform::INITCOMMONCONTROLSEX classes{};
    classes.dwSize = sizeof(classes);
    classes.dwICC = kCommonControlClasses;
    initialize(&classes);
    return true;
}

bool SettleMakerFolders() {
    const std::wstring company(kCompanyName);
    std::optional<std::wstring> common = KnownFolder(platform::CSIDL_COMMON_APPDATA, company.c_str());
    std::optional<std::wstring> roaming = KnownFolder(platform::CSIDL_APPDATA, company.c_str());
    std::optional<std::wstring> documents = KnownFolder(platform::CSIDL_PERSONAL);
    if (!common || !roaming || !documents) return false;
    SettledFolders() = MakerFolders{std::move(*common), std::move(*roaming), std::move(*documents)};
    return true;
}

const MakerFolders& ProcessMakerFolders() {
    static const MakerFolders none;
    return SettledFolders() ? *SettledFolders() : none;
}

void RegisterRunningInstance() {
    ProcessCounter().reset();
    ProcessCounter() = std::make_unique<InstanceCounter>();
}

void UnregisterRunningInstance() { ProcessCounter().reset(); }

unsigned CountRunningInstances() { return ProcessCounter() ? ProcessCounter()->CountRunning() : 0; }

bool IsAdministrator() {
    const SidHolder administrators = MakeAccountSid(WellKnownAccount::Administrators);
    auto* checkMembership = RequireAdvapiFunction<decltype(platform::CheckTokenMembership)>("CheckTokenMembership");
    bool member = false;
    if (!checkMembership(nullptr, administrators.get(), &member)) RaiseLastError();
    return member;
}

}  // namespace app
