// Page 0: the greeting. It tells the situation start-up found (a fresh
// installation, an update, the same version, or a newer one installed),
// what the buttons will do, and offers the language of the product with
// flags; choosing one changes every text of the wizard at once.
#pragma once

#include <functional>

#include "app/install_state.h"
#include "app/message_boxes.h"
#include "ui/page_controls.h"
#include "ui/wizard_page.h"

namespace ui {

class CDlgStart : public WizardPage {
public:
    // reloadTexts: the frame's ReloadTexts, called after a language change.
    CDlgStart(View& view, app::MessageBoxes& boxes, app::InstallState& state, std::function<void()> reloadTexts);

    // Fills the language list and selects the current language (once, when
    // the frame has created the page).
    void Create() override;

    void LoadTexts() override;
    void Stretch(int dx, int dy) override;
    bool ExchangeData(bool) override { return true; }
    void OnControlEvent(int controlId, ControlEvent event) override;

private:
    void OnLanguageSelected();

    PageControls controls_;
    app::MessageBoxes& boxes_;
    app::InstallState& state_;
    std::function<void()> reloadTexts_;
};

}  // namespace ui
