// The wizard in a terminal, for machines without a display. The windows'
// state is kept by a quiet script view (it writes a transcript only when
// INSTALLER_TRANSCRIPT names one); the user's keys become that view's
// actions (press, click, select, type, system-command), so every rule of
// what a user can do to a control is the script view's, and the terminal
// draws what the windows hold:
//   Enter          the default button      a button's letter  that button
//   1-9            a numbered control      Up/Down, Space     move to one, act on it
//   Left/Right     the item before/after in a list the arrows are on
//   ?              the About box           Ctrl+C, Escape     command 2, as the close box
// Lists and edit fields ask for the item or the text on a prompt line;
// message boxes, the About box and the folder chooser are prompts too. A
// terminal that cannot take escape sequences (TERM=dumb) gets plain lines.
// Closing the terminal, or a hang-up, interrupt or termination signal, is
// the close box (command 2); while long work runs it waits for its end.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "ui/screen.h"
#include "ui/script/script_view.h"
#include "ui/terminal/terminal_io.h"
#include "ui/terminal/terminal_page.h"

namespace ui::terminal {

class TerminalView final : public Screen {
public:
    // transcript: where the windows' record goes.
    TerminalView(TerminalIo io, script::Transcript transcript);
    ~TerminalView() override;
    TerminalView(const TerminalView&) = delete;
    TerminalView& operator=(const TerminalView&) = delete;

    app::MessageResult ShowMessageBox(const app::MessageBoxRequest& request) override;

    void SetCaption(const std::wstring& text) override;
    void SetLargeIcon(int iconResource) override { model_.SetLargeIcon(iconResource); }
    bool CreatePage(int page, int dialogId) override;
    void ShowPage(int page, bool visible) override;
    std::optional<Rect> ControlRect(ControlRef control) const override { return model_.ControlRect(control); }
    void MoveControl(ControlRef control, const Rect& rect) override { model_.MoveControl(control, rect); }
    void SetControlText(ControlRef control, const std::wstring& text) override;
    std::wstring ControlText(ControlRef control) const override { return model_.ControlText(control); }
    void EnableControl(ControlRef control, bool enabled) override;
    bool IsControlEnabled(ControlRef control) const override { return model_.IsControlEnabled(control); }
    void SetDefaultButton(int buttonId) override;
    void ShowControl(ControlRef control, bool visible) override;
    bool IsControlVisible(ControlRef control) const override { return model_.IsControlVisible(control); }
    void SetPathText(ControlRef control, const std::wstring& text) override;
    int TextWidth(ControlRef control, const std::wstring& text) const override {
        return model_.TextWidth(control, text);
    }
    int ClientWidth(ControlRef control) const override { return model_.ClientWidth(control); }
    void SetTextLimit(ControlRef control, int characters) override { model_.SetTextLimit(control, characters); }
    void SetReadOnly(ControlRef control, bool readOnly) override;
    void FocusWithTextSelected(ControlRef control) override { model_.FocusWithTextSelected(control); }
    void AppendText(ControlRef control, const std::wstring& text) override;
    void ScrollToTop(ControlRef control) override { model_.ScrollToTop(control); }
    void SetChecked(ControlRef control, bool checked) override;
    bool IsChecked(ControlRef control) const override { return model_.IsChecked(control); }
    void SetListImages(ControlRef control, const std::vector<int>& iconResources) override {
        model_.SetListImages(control, iconResources);
    }
    void SetDroppedWidth(ControlRef control, int width) override { model_.SetDroppedWidth(control, width); }
    void SetListItems(ControlRef control, const std::vector<ListItem>& items) override;
    void SelectItem(ControlRef control, int index) override;
    int SelectedItem(ControlRef control) const override { return model_.SelectedItem(control); }
    void SetProgressRange(ControlRef control, int minimum, int maximum) override;
    void SetProgress(ControlRef control, int position) override;
    int Progress(ControlRef control) const override { return model_.Progress(control); }
    bool HasSystemMenu() const override { return true; }
    void AppendSystemMenuSeparator() override { model_.AppendSystemMenuSeparator(); }
    void SetSystemMenuEntry(int command, const std::wstring& text) override;
    void DeleteSystemMenuEntry(int command) override { model_.DeleteSystemMenuEntry(command); }
    void EnableSystemMenuEntry(int command, bool enabled) override { model_.EnableSystemMenuEntry(command, enabled); }
    // Long work: the installation's log and bar then update in place, and
    // a close request waits for its end.
    void SetWaitCursor(bool waiting) override;
    void Beep() override;
    void AnnounceWizard(const StateLines& state) override { model_.AnnounceWizard(state); }
    void RunAboutBox(const AboutBox& box) override;
    FolderBrowseResult BrowseForFolder(const FolderBrowseRequest& request, FolderBrowseEvents& events) override;
    int RunFrame(FrameEvents& events) override;
    void EndFrame(int result) override;
    // Draws what changed and takes the keys typed meanwhile: Ctrl+C (and a
    // close request) becomes command 2, which the logic refuses while the
    // installation runs; other keys wait.
    void PumpMessages() override;

private:
    // How long a key wait lasts before the view looks at close requests.
    static constexpr int kKeyWaitMs = 200;

    // The frame changed: it is drawn again soon (at once when `now`).
    void Changed(bool now = false);
    void Draw();
    ShownFrame Shown() const;
    void WriteScreen(const std::vector<ShownLine>& lines);
    std::wstring Styled(const ShownLine& line) const;
    std::wstring ButtonLine(const std::vector<FrameButton>& buttons) const;

    // The user's actions, performed by the model as the script's are.
    void Perform(script::Action action);
    void HandleKey(const Key& key);
    void ActOn(int numbered);
    void StepList(ControlRef list, int by);
    void CloseRequest();
    // A control event asked the program to close, or the terminal is gone.
    bool closeRequested() const;

    // A line typed on the prompt line, starting from `initial`; nullopt
    // when the user cancels (Escape, Ctrl+C) or the terminal is gone.
    std::optional<std::wstring> ReadLine(const std::wstring& prompt, const std::wstring& initial);
    app::MessageResult AskOnPromptLine(const app::MessageBoxRequest& request);
    // Writes a prompt's lines below the frame.
    void WriteBelow(const std::vector<std::wstring>& lines);

    ScriptView model_;
    TerminalIo io_;
    std::map<int, platform::DialogTemplate> layouts_;
    std::wstring caption_;
    int shownPage_ = -1;
    FrameEvents* events_ = nullptr;
    std::optional<int> result_;
    int focus_ = -1;
    bool dirty_ = false;
    bool busy_ = false;
    bool closeSent_ = false;
    std::chrono::steady_clock::time_point lastDraw_{};
    // Plain lines: what was printed last, so an unchanged frame is not
    // printed again; and the last progress step printed.
    std::vector<std::wstring> printed_;
    int printedProgress_ = -1;
};

// The terminal view when standard input and output are a terminal; nullptr
// otherwise.
std::unique_ptr<Screen> CreateTerminalView();

}  // namespace ui::terminal
