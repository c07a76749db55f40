#include "engine/runtime_setup.h"

#include "app/install_state.h"
#include "app/texts.h"
#include "journal/change_entry.h"
#include "platform/exports.h"
#include "platform/resources.h"

namespace engine {

namespace {

constexpr unsigned kOkText = 11;
constexpr unsigned kFailedText = 12;
constexpr unsigned kRuntimeText = 131;

// What the setup library offers: C linkage, the system's calling convention.
using SetupCallback = std::uint32_t(PLATFORM_STDCALL*)(std::uint32_t reason, std::uint32_t messageType, char* message,
                                                        char* name, void* info);
using GetVersionFunction = int(PLATFORM_STDCALL*)(std::uint32_t* version, std::uint32_t* revision);
using SetCallbackFunction = int(PLATFORM_STDCALL*)(SetupCallback callback);
using SetupFunction = int(PLATFORM_STDCALL*)(void* ownerWindow, wchar_t* rootFolder, std::uint32_t flags);

// The core runtime with its display and sound drivers.
constexpr std::uint32_t kSetupFlags = 0x10018;
constexpr int kSetupSucceeded = 0;
constexpr int kSetupSucceededRestartNeeded = 1;
constexpr std::uint32_t kProgressReason = 18;
constexpr std::uint32_t kCallbackAnswer = 1;

// The page whose messages the setup's progress reports pump, while Run
// runs; the setup calls back without any context of ours.
InstallPage* pumpingPage = nullptr;

std::uint32_t PLATFORM_STDCALL AnswerSetup(std::uint32_t reason, std::uint32_t, char*, char*, void*) {
    if (reason == kProgressReason && pumpingPage != nullptr) pumpingPage->PumpMessages();
    return kCallbackAnswer;
}

template <class Function>
Function Lookup(platform::HMODULE module, const char* name) {
    return reinterpret_cast<Function>(platform::GetProcAddress(module, name));
}

bool InstalledRuntimeQualifies(platform::HMODULE module) {
    const auto getVersion = Lookup<GetVersionFunction>(module, "DirectXSetupGetVersion");
    std::uint32_t version = 0;
    std::uint32_t revision = 0;
    return getVersion != nullptr && getVersion(&version, &revision) != 0 && RuntimeQualifies(version, revision);
}

// Sets and clears the page the callback pumps, on every path out of Run.
class PumpingScope {
public:
    explicit PumpingScope(InstallPage& page) { pumpingPage = &page; }
    PumpingScope(const PumpingScope&) = delete;
    PumpingScope& operator=(const PumpingScope&) = delete;
    ~PumpingScope() { pumpingPage = nullptr; }
};

}  // namespace

bool RuntimeQualifies(std::uint32_t version, std::uint32_t revision) {
    return version >= kMinimumRuntimeVersion && revision >= kMinimumRuntimeRevision;
}

GraphicsRuntimeSetup::GraphicsRuntimeSetup(const TemporaryWorkFolder& workFolder) : folder_(workFolder.folder()) {
    // A library anywhere else, or in a folder another program may have
    // made, is never run with the installer's rights.
    if (!workFolder.created()) return;
    auto held = workFolder.HoldExtracted();
    if (!held) return;
    held_ = std::move(*held);
    const std::wstring library = folder_ + L"\\" + kRuntimeSetupLibrary;
    // Its own folder and the system's, never the standard search order
    // (the installer's folder may be a user's Downloads), and no retry.
    module_ = platform::LoadLibraryExW(library.c_str(), nullptr,
                                       platform::LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | platform::LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module_ == nullptr || !InstalledRuntimeQualifies(module_)) Release();
}

GraphicsRuntimeSetup::~GraphicsRuntimeSetup() { Release(); }

void GraphicsRuntimeSetup::Release() {
    if (module_ != nullptr) platform::FreeLibrary(module_);
    module_ = nullptr;
    held_.clear();
}

bool GraphicsRuntimeSetup::Run(InstallPage& page, void* ownerWindow) {
    if (module_ == nullptr) return false;
    const auto setCallback = Lookup<SetCallbackFunction>(module_, "DirectXSetupSetCallback");
    const auto setup = Lookup<SetupFunction>(module_, "DirectXSetupW");
    if (setCallback == nullptr || setup == nullptr) return false;
    const PumpingScope pumping(page);
    setCallback(&AnswerSetup);
    std::wstring root = folder_;
    const int result = setup(ownerWindow, root.data(), kSetupFlags);
    return result == kSetupSucceeded || result == kSetupSucceededRestartNeeded;
}

RuntimeStepOutcome RunGraphicsRuntimeStep(const TemporaryWorkFolder& workFolder, std::int32_t installKind,
                                          journal::CChangeJournal& journal, InstallPage& page, void* ownerWindow) {
    GraphicsRuntimeSetup setup(workFolder);
    if (!setup.Applies()) return RuntimeStepOutcome::NotRun;
    // A reinstallation of the same version repairs: the setup runs again.
    if (installKind != app::SameVersion && journal.HasEarlierSuccess(journal::RuntimeSetup)) {
        return RuntimeStepOutcome::NotRun;
    }
    journal.RecordRuntimeSetup();
    const std::wstring text = app::Text(kRuntimeText);
    page.SetStatus(text);
    page.AppendLog(text);
    const bool succeeded = setup.Run(page, ownerWindow);
    journal.Commit(succeeded, text);
    page.AppendLog(app::Text(succeeded ? kOkText : kFailedText) + L"\r\n");
    return succeeded ? RuntimeStepOutcome::Succeeded : RuntimeStepOutcome::Failed;
}

}  // namespace engine
