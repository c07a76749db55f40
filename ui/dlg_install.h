// Page 4: the summary of the choices before the installation, and while it
// runs the log, the progress bar and the status line it fills. The page is
// the installation's view of the wizard (engine::InstallPage) and starts it.
#pragma once

#include <string>

#include "app/install_state.h"
#include "engine/install_page.h"
#include "engine/installation.h"
#include "ui/page_controls.h"
#include "ui/wizard_page.h"

namespace ui {

class CDlgInstall : public WizardPage, public engine::InstallPage, public Installer {
public:
    CDlgInstall(View& view, app::InstallState& state, engine::Installation& installation);

    // The progress bar: 0 to 100 and hidden until the installation uses it.
    void Create() override;

    void LoadTexts() override;
    void Stretch(int dx, int dy) override;
    bool ExchangeData(bool save) override;

    bool DoInstall() override;

    // engine::InstallPage
    void SetStatus(const std::wstring& text) override;
    void SetStatusPath(const std::wstring& text) override;
    void AppendLog(const std::wstring& text, bool heading = false) override;
    void SetProgress(int percent) override;
    void PumpMessages() override;
    void SetWaitCursor(bool waiting) override;

private:
    void WriteSummary();
    std::wstring DashedLine(const std::wstring& text) const;

    PageControls controls_;
    app::InstallState& state_;
    engine::Installation& installation_;
};

}  // namespace ui
