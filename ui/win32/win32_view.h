// The wizard in the system's own windows: the frame and its pages are the
// dialogs of the running executable's resources, message boxes, the About
// box, the folder-browse dialog and the system menu are the system's own.
#pragma once

#include <memory>

#include "ui/screen.h"

namespace ui {

class Win32View : public Screen {
public:
    Win32View();
    ~Win32View() override;
    Win32View(const Win32View&) = delete;
    Win32View& operator=(const Win32View&) = delete;

    // Owned by the frame while it is shown, else by the active window;
    // without any window the box has no owner.
    app::MessageResult ShowMessageBox(const app::MessageBoxRequest& request) override;

    // The frame is created from its layout (dialog 102) at first need, each
    // page from its layout when it is created (ui/win32/win32_frame.h). A
    // control is a direct child window of the frame or a page with its id.
    // An operation on a control that is not there, or not of a kind that
    // keeps the state, does nothing; reading it gives the View's answer for
    // a control the view does not have.
    void SetCaption(const std::wstring& text) override;
    void SetLargeIcon(int iconResource) override;
    bool CreatePage(int page, int dialogId) override;
    void ShowPage(int page, bool visible) override;
    std::optional<Rect> ControlRect(ControlRef control) const override;
    void MoveControl(ControlRef control, const Rect& rect) override;
    void SetControlText(ControlRef control, const std::wstring& text) override;
    std::wstring ControlText(ControlRef control) const override;
    void EnableControl(ControlRef control, bool enabled) override;
    bool IsControlEnabled(ControlRef control) const override;
    // The dialog's default id (DM_SETDEFID), and the focus.
    void SetDefaultButton(int buttonId) override;
    void ShowControl(ControlRef control, bool visible) override;
    bool IsControlVisible(ControlRef control) const override;
    void SetPathText(ControlRef control, const std::wstring& text) override;
    // Measured with the control's font on its own device context.
    int TextWidth(ControlRef control, const std::wstring& text) const override;
    int ClientWidth(ControlRef control) const override;
    void SetTextLimit(ControlRef control, int characters) override;
    void SetReadOnly(ControlRef control, bool readOnly) override;
    void FocusWithTextSelected(ControlRef control) override;
    void AppendText(ControlRef control, const std::wstring& text) override;
    void ScrollToTop(ControlRef control) override;
    void SetChecked(ControlRef control, bool checked) override;
    bool IsChecked(ControlRef control) const override;
    // Extended combo boxes show the icons at 18 x 12 pixels, the size of the
    // flags; plain combo boxes show no pictures.
    void SetListImages(ControlRef control, const std::vector<int>& iconResources) override;
    void SetDroppedWidth(ControlRef control, int width) override;
    void SetListItems(ControlRef control, const std::vector<ListItem>& items) override;
    void SelectItem(ControlRef control, int index) override;
    int SelectedItem(ControlRef control) const override;
    void SetProgressRange(ControlRef control, int minimum, int maximum) override;
    void SetProgress(ControlRef control, int position) override;
    int Progress(ControlRef control) const override;
    bool HasSystemMenu() const override;
    void AppendSystemMenuSeparator() override;
    void SetSystemMenuEntry(int command, const std::wstring& text) override;
    void DeleteSystemMenuEntry(int command) override;
    void EnableSystemMenuEntry(int command, bool enabled) override;
    void SetWaitCursor(bool waiting) override;
    void Beep() override;
    // The windows show the state in their pages; nothing to announce.
    void AnnounceWizard(const StateLines& /*state*/) override {}
    void RunAboutBox(const AboutBox& box) override;
    FolderBrowseResult BrowseForFolder(const FolderBrowseRequest& request, FolderBrowseEvents& events) override;
    // While the frame runs, its push buttons report their command, Escape
    // and the close box the cancel command, and the pages' named controls
    // the user's clicks, list choices and edits. A frame that cannot be
    // made is reported in an error box and answers Cancel.
    int RunFrame(FrameEvents& events) override;
    void EndFrame(int result) override;
    void PumpMessages() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
