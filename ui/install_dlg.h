// The wizard frame: the installer's only main window. It shows one of six
// pages at a time beside the banner, owns the Back, Next and Exit buttons,
// decides the order of the pages (quick mode skips the folder and shortcut
// pages), starts the installation from the install page, and asks before
// the user leaves an unfinished installation.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "app/install_state.h"
#include "app/message_boxes.h"
#include "ui/pages.h"
#include "ui/system_commands.h"
#include "ui/view.h"
#include "ui/wizard_page.h"

namespace ui {

// Command identifiers of the frame's buttons and system menu.
inline constexpr int kNextCommand = 1;
inline constexpr int kExitCommand = 2;
inline constexpr int kBackCommand = 3;
inline constexpr int kAboutCommand = 16;
// The frame removes Size and Maximise from its system menu (the window has
// one size); Minimise and Restore follow the window's state
// (ui/system_commands.h).
// Frame controls: the white rectangle behind the banner, whose right edge is
// the page area's left edge, and the separator line above the buttons.
inline constexpr int kBannerBackground = 1005;
inline constexpr int kSeparatorLine = 1002;
// The application icon the frame shows.
inline constexpr int kApplicationIcon = 128;

using WizardPages = std::array<std::unique_ptr<WizardPage>, kPageCount>;

class CInstallDlg : public FrameEvents {
public:
    // installer: the install page's installation; showAbout: the modal
    // About box.
    CInstallDlg(View& view, app::MessageBoxes& boxes, app::InstallState& state, WizardPages pages,
                Installer& installer, std::function<void()> showAbout);

    // Builds the window, runs it modally and answers OK (1) when the
    // installation is complete at the moment the frame closes, else Cancel.
    int Run();

    // Every text of the frame and its pages anew, in the current language
    // (the start page calls it after a language change).
    void ReloadTexts();
    void ShowPage(int target);
    void OnNext();
    void OnBack();
    void OnExit();

    int currentPage() const { return currentPage_; }

    // FrameEvents, as the view reports them while the frame runs.
    void OnCommand(int command) override;
    void OnSystemCommand(int command) override;
    void OnSystemMenuOpening(bool minimized) override;
    void OnControlEvent(ControlRef control, ControlEvent event) override;

private:
    void Initialize();
    void AddAboutEntry();
    void FitPages();
    void UpdateButtonLabels();
    void UpdateButtonStates();
    bool ConfirmExit() const;
    std::wstring AboutEntryText() const;

    View& view_;
    app::MessageBoxes& boxes_;
    app::InstallState& state_;
    WizardPages pages_;
    Installer& installer_;
    std::function<void()> showAbout_;
    int currentPage_ = -1;
};

}  // namespace ui
