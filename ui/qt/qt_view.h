// The real windows: the frame, its pages and message boxes realised with Qt 6
// Widgets. The application
// object is created on first need (first message box or frame), with the
// program's name as its only argument, unless one exists already.
#pragma once

#include <memory>

#include "ui/screen.h"

namespace ui {

class QtView : public Screen {
public:
    QtView();
    ~QtView() override;
    QtView(const QtView&) = delete;
    QtView& operator=(const QtView&) = delete;

    // Makes sure there is an application object. False when the system has
    // no display to show windows on (message boxes then go to standard error
    // and are answered as if closed).
    bool EnsureApplication();

    app::MessageResult ShowMessageBox(const app::MessageBoxRequest& request) override;

    // The frame is built from its layout (dialog 102) at first need, each
    // page from its layout when it is created (qt_controls.h). A window's
    // controls are its direct child widgets whose object name is their
    // control id in decimal; pages are child widgets of the frame. An
    // operation on a control that is not there, or not of a kind that has
    // the state, does nothing; reading it gives the View's answer for a
    // control the view does not have.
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
    void SetDefaultButton(int buttonId) override;
    void ShowControl(ControlRef control, bool visible) override;
    bool IsControlVisible(ControlRef control) const override;
    void SetPathText(ControlRef control, const std::wstring& text) override;
    // Measured with the control's font.
    int TextWidth(ControlRef control, const std::wstring& text) const override;
    int ClientWidth(ControlRef control) const override;
    // Edit fields are line edits, or plain text edits for several lines.
    void SetTextLimit(ControlRef control, int characters) override;
    void SetReadOnly(ControlRef control, bool readOnly) override;
    void FocusWithTextSelected(ControlRef control) override;
    void AppendText(ControlRef control, const std::wstring& text) override;
    void ScrollToTop(ControlRef control) override;
    // Check boxes and option buttons are checkable buttons.
    void SetChecked(ControlRef control, bool checked) override;
    bool IsChecked(ControlRef control) const override;
    // Lists are combo boxes; each item keeps its image index as its data and
    // shows that image, an icon of the executable's resources (a grey
    // placeholder for one it lacks).
    void SetListImages(ControlRef control, const std::vector<int>& iconResources) override;
    void SetDroppedWidth(ControlRef control, int width) override;
    void SetListItems(ControlRef control, const std::vector<ListItem>& items) override;
    void SelectItem(ControlRef control, int index) override;
    int SelectedItem(ControlRef control) const override;
    void SetProgressRange(ControlRef control, int minimum, int maximum) override;
    void SetProgress(ControlRef control, int position) override;
    int Progress(ControlRef control) const override;
    bool HasSystemMenu() const override { return true; }
    void AppendSystemMenuSeparator() override;
    void SetSystemMenuEntry(int command, const std::wstring& text) override;
    void DeleteSystemMenuEntry(int command) override;
    void EnableSystemMenuEntry(int command, bool enabled) override;
    void SetWaitCursor(bool waiting) override;
    void Beep() override;
    // The windows show the state in their pages; nothing to announce.
    void AnnounceWizard(const StateLines& /*state*/) override {}
    // A simple box with the caption and the texts, closed by OK. Without a
    // display it is not shown.
    void RunAboutBox(const AboutBox& box) override;
    // A directory dialog of the toolkit: it reports its opening and the
    // directory it is given, and returns the directory accepted. Without a
    // display it answers as cancelled.
    FolderBrowseResult BrowseForFolder(const FolderBrowseRequest& request, FolderBrowseEvents& events) override;
    // While the frame runs, its numbered push buttons report their command,
    // and the numbered children of every page their events: buttons their
    // clicks, combo boxes the items the user chooses, line edits the text
    // the user edits.
    int RunFrame(FrameEvents& events) override;
    void EndFrame(int result) override;
    void PumpMessages() override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ui
