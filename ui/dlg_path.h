// Page 2, in custom mode only: the installation folder, typed or chosen
// with the folder chooser. When an earlier installation exists its folder
// is shown and cannot be changed.
#pragma once

#include "app/install_state.h"
#include "app/message_boxes.h"
#include "ui/page_controls.h"
#include "ui/wizard_page.h"

namespace ui {

class CDlgPath : public WizardPage {
public:
    CDlgPath(View& view, app::MessageBoxes& boxes, app::InstallState& state);

    // Decided once, when the frame has created the page.
    void Create() override;

    void LoadTexts() override;
    void Stretch(int dx, int dy) override;
    bool ExchangeData(bool save) override;
    void OnControlEvent(int controlId, ControlEvent event) override;

private:
    void Browse();

    PageControls controls_;
    app::MessageBoxes& boxes_;
    app::InstallState& state_;
};

}  // namespace ui
