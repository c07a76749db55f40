// Page 3, in custom mode only: the Start-menu shortcut with its folder, and
// the desktop shortcut. The folder is kept as a full path but shown and
// edited relative to the all-users Start menu.
#pragma once

#include <string>

#include "app/install_state.h"
#include "app/message_boxes.h"
#include "ui/page_controls.h"
#include "ui/wizard_page.h"

namespace ui {

class CDlgShortcut : public WizardPage {
public:
    CDlgShortcut(View& view, app::MessageBoxes& boxes, app::InstallState& state);

    // Finds the base folder, loads the controls and lets the folder follow
    // the menu box (once, when the frame has created the page).
    void Create() override;

    void LoadTexts() override;
    void Stretch(int dx, int dy) override;
    bool ExchangeData(bool save) override;
    void OnControlEvent(int controlId, ControlEvent event) override;

    const std::wstring& baseFolder() const { return baseFolder_; }

private:
    void FollowMenuBox();
    void Browse();

    PageControls controls_;
    app::MessageBoxes& boxes_;
    app::InstallState& state_;
    std::wstring baseFolder_;
};

// The menu folder as the page shows it: relative to the base folder (empty
// for the base itself), or the full path when it lies elsewhere; and back.
std::wstring MenuFolderText(const std::wstring& baseFolder, const std::wstring& folder);
std::wstring MenuFolderPath(const std::wstring& baseFolder, const std::wstring& text);

}  // namespace ui
