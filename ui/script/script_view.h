// The script view: performs the user's actions from a script (script.h) and
// writes a transcript of everything shown, one flushed line at a time, so a
// test can read it while the installer runs. Both formats are described in
// README.md, section "Views: the windows and the script".
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ui/screen.h"
#include "ui/script/action_queue.h"
#include "ui/script/script.h"
#include "ui/script/script_windows.h"
#include "ui/script/transcript.h"

namespace ui {

struct ScriptViewOptions {
    // How long a wait-for waits for its file before the script goes on.
    std::chrono::milliseconds waitTimeout{std::chrono::seconds(120)};
    std::chrono::milliseconds pollInterval{std::chrono::milliseconds(20)};
    // Without a transcript file, write the transcript nowhere rather than to
    // standard output (for a view that shows the windows itself).
    bool quiet = false;
};

// The windows are built from the dialog templates of the running program:
// the frame from dialog 102 when the view is made, each page when it is
// created. A control its layout does not list does not exist: the logic's
// changes to it are written as "missing-control" and the script cannot act
// on it. Text is measured as if every character were as wide as the dialog
// font's average character.
class ScriptView : public Screen {
public:
    // transcript: the file to write (created anew); nullopt writes to
    // standard output. A transcript file that cannot be created is reported
    // on standard error and standard output is used instead.
    ScriptView(script::Script script, const std::optional<std::filesystem::path>& transcript,
               ScriptViewOptions options = {});
    // Writes to the transcript given.
    ScriptView(script::Script script, script::Transcript transcript, ScriptViewOptions options = {});
    ~ScriptView() override;
    // The script's queue and dialogs refer to the transcript it owns.
    ScriptView(const ScriptView&) = delete;
    ScriptView& operator=(const ScriptView&) = delete;

    app::MessageResult ShowMessageBox(const app::MessageBoxRequest& request) override;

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
    int TextWidth(ControlRef control, const std::wstring& text) const override;
    int ClientWidth(ControlRef control) const override;
    void SetTextLimit(ControlRef control, int characters) override;
    void SetReadOnly(ControlRef control, bool readOnly) override;
    void FocusWithTextSelected(ControlRef control) override;
    void AppendText(ControlRef control, const std::wstring& text) override;
    void ScrollToTop(ControlRef control) override;
    void SetChecked(ControlRef control, bool checked) override;
    bool IsChecked(ControlRef control) const override;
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
    void AnnounceWizard(const StateLines& state) override;
    // Written with its caption and the texts of its controls; closed by an
    // "answer ok" or as if the user closed it.
    void RunAboutBox(const AboutBox& box) override;
    FolderBrowseResult BrowseForFolder(const FolderBrowseRequest& request, FolderBrowseEvents& events) override;
    int RunFrame(FrameEvents& events) override;
    void EndFrame(int result) override;
    // Performs no action: the script's actions wait until the frame's run
    // has control again, so an action written after long work is not spent
    // while that work runs.
    void PumpMessages() override {}

    // Performs one of the user's frame actions (press, system-command,
    // click, select, type) now, as if it came from the script, with the same
    // checks and transcript lines: the way an interactive view hands the
    // user's keys to the windows. Other kinds are refused as script-errors.
    void Perform(const script::Action& action, FrameEvents& events);
    // The windows as the logic and the actions have left them.
    const script::ScriptWindows& Windows() const { return windows_; }
    // The push button the Enter key presses; 0 when none is.
    int DefaultButton() const { return defaultButton_; }

private:
    // The state of a control the logic changes; nullptr (and a
    // "missing-control" entry) when its window does not have it.
    script::ControlState* Named(ControlRef control);
    const script::ControlState* Find(ControlRef control) const { return windows_.Find(control); }
    // The answer of a box with the given buttons, from the script or as if
    // the user closed it.
    app::MessageResult TakeAnswer(const app::MessageBoxRequest& request);
    // One frame action from the script; false when the script has ended.
    bool PerformFrameAction(FrameEvents& events);
    // The user's actions on controls; each reports what it did.
    void Click(const script::Action& action, FrameEvents& events);
    void Select(const script::Action& action, FrameEvents& events);
    void Type(const script::Action& action, FrameEvents& events);
    // The control when the user can reach it; nullptr and a script-error
    // line when not.
    script::ControlState* Usable(const script::Action& action);

    script::Transcript transcript_;
    script::ActionQueue actions_;
    script::ScriptWindows windows_;
    std::optional<int> frameResult_;
    bool waitCursor_ = false;
    int defaultButton_ = 0;
};

// The script view of INSTALLER_SCRIPT, writing to INSTALLER_TRANSCRIPT (or
// standard output); nullptr when INSTALLER_SCRIPT is unset or empty, or when
// INSTALLER_VIEW=windows has the script performed on the real windows.
// Throws script::RefusedFile for a script or transcript the run may not use
// (ui/script/environment_files.h).
std::unique_ptr<ScriptView> ScriptViewFromEnvironment();

}  // namespace ui
