// Page 5: the final message after a successful installation.
#pragma once

#include "app/install_state.h"
#include "ui/page_controls.h"
#include "ui/wizard_page.h"

namespace ui {

class CDlgEnd : public WizardPage {
public:
    CDlgEnd(View& view, app::InstallState& state);

    void LoadTexts() override;
    void Stretch(int dx, int dy) override;
    bool ExchangeData(bool save) override;

private:
    PageControls controls_;
    app::InstallState& state_;
};

}  // namespace ui
