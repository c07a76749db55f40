// The application object: it owns the installation state for the whole
// process and runs start-up, from the instance lock to the wizard.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/install_state.h"

namespace app {

class MessageBoxes;

// Runs the wizard modally over the installation state; returns when the
// wizard is closed. The wizard lives above the core, so it comes in as a call.
using WizardRun = std::function<void(InstallState&)>;

class CInstallApp {
public:
    // The instance lock is created (not owned) with the state; boxes show
    // start-up's messages, journal is the change journal of the run, and
    // runWizard is start-up's last step.
    CInstallApp(MessageBoxes& boxes, EarlierLog& journal, WizardRun runWizard);
    CInstallApp(const CInstallApp&) = delete;
    CInstallApp& operator=(const CInstallApp&) = delete;

    // The start-up sequence, ending with the wizard run modally. Always false:
    // the program ends when it returns.
    bool InitInstance();

    // installKind; for an update or a newer installation the installed
    // program's name and version go to versionText when given.
    std::int32_t GetInstallKind(std::wstring* versionText) const;

    // The registered main program of an earlier installation when it still
    // exists; empty otherwise. Found on the first call and kept.
    std::wstring FindInstalledProgram();
    // The earlier installation's uninstall log: next to its uninstaller,
    // next to this executable, or next to its main program; empty if none.
    std::wstring FindEarlierLog();

    InstallState& state() { return state_; }
    const InstallState& state() const { return state_; }
    std::uint16_t productCode() const { return productCode_; }
    const std::wstring& title() const { return title_; }

private:
    bool ChecksPass();
    void SettleLanguage();
    bool RequireAdministrator();
    bool WaitUntilProductClosed();
    void FindInstalledVersion();
    void ReadEarlierLog();
    void FillDefaults();
    void ShowWarning(const std::wstring& text);

    InstallState state_;
    std::uint16_t productCode_;
    std::wstring title_;
    MessageBoxes& boxes_;
    EarlierLog& journal_;
    WizardRun runWizard_;
    std::optional<std::wstring> installedProgram_;
};

}  // namespace app
