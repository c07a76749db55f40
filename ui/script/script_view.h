// The script view: performs the user's actions from a script (script.h) and
// writes a transcript of everything shown, one flushed line at a time, so a
// test can read it while the installer runs. Both formats are described in
// README.md, section "Views: the windows and the script".
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "ui/script/script.h"
#include "ui/screen.h"

namespace ui {

struct ScriptViewOptions {
    // How long a wait-for waits for its file before the script goes on.
    std::chrono::milliseconds waitTimeout{std::chrono::seconds(120)};
    std::chrono::milliseconds pollInterval{std::chrono::milliseconds(20)};
};

// What a scripted click does to a control's check state.
enum class ButtonKind {
    Push,      // nothing
    CheckBox,  // toggles it
    Option,    // sets it and clears the other option buttons of its window
};

class ScriptView : public Screen {
public:
    // transcript: the file to write (created anew); nullopt writes to
    // standard output. A transcript file that cannot be created is reported
    // on standard error and standard output is used instead.
    ScriptView(script::Script script, const std::optional<std::filesystem::path>& transcript,
               ScriptViewOptions options = {});
    ~ScriptView() override;

    app::MessageResult ShowMessageBox(const app::MessageBoxRequest& request) override;

    // Every control is there once the logic names it; one it never set reads
    // back empty, enabled, unchecked, with no item selected and progress 0.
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
    void SetChecked(ControlRef control, bool checked) override;
    bool IsChecked(ControlRef control) const override;
    void SetListItems(ControlRef control, const std::vector<ListItem>& items) override;
    void SelectItem(ControlRef control, int index) override;
    int SelectedItem(ControlRef control) const override;
    void SetProgress(ControlRef control, int position) override;
    int Progress(ControlRef control) const override;
    bool HasSystemMenu() const override { return true; }
    void AppendSystemMenuSeparator() override;
    void SetSystemMenuEntry(int command, const std::wstring& text) override;
    void DeleteSystemMenuEntry(int command) override;
    void EnableSystemMenuEntry(int command, bool enabled) override;
    int RunFrame(FrameEvents& events) override;
    void EndFrame(int result) override;
    // Nothing waits: the script's actions are performed only while the frame
    // runs, between the logic's calls, never from inside long work.
    void PumpMessages() override {}

    // What a click on the control does. Pages are not built from their
    // dialogs yet, so the kinds of their check boxes and option buttons are
    // told here; every other control is clicked as a push button.
    void SetButtonKind(ControlRef control, ButtonKind kind);

private:
    struct ControlState {
        std::optional<std::wstring> text;
        bool enabled = true;
        std::optional<Rect> rect;
        ButtonKind kind = ButtonKind::Push;
        bool checked = false;
        std::vector<ListItem> items;
        int selected = -1;
        int progress = 0;
    };

    void WriteLine(const std::string& line);
    // "label" and the text; each further line of the text is indented.
    void WriteText(const std::string& label, const std::wstring& text);
    void ReportProblem(const script::Problem& problem);
    // Performs wait-for actions at the head of the script.
    void PerformWaits();
    void WaitFor(const std::string& path);
    app::MessageResult TakeAnswer(const app::MessageBoxRequest& request);
    // One frame action from the script; false when the script has ended.
    bool PerformFrameAction(FrameEvents& events);
    // The user's actions on controls; each reports what it did.
    void Click(const script::Action& action, FrameEvents& events);
    void Select(const script::Action& action, FrameEvents& events);
    void Type(const script::Action& action, FrameEvents& events);
    // Whether the user can reach the control; a script-error line when not.
    bool CanUse(const script::Action& action);
    // The state of a control read back; a default one for a control never named.
    const ControlState& StateOf(ControlRef control) const;

    std::deque<script::Action> actions_;
    ScriptViewOptions options_;
    std::unique_ptr<std::ostream> file_;
    std::ostream* out_ = nullptr;
    std::map<ControlRef, ControlState> controls_;
    std::map<int, int> pages_;  // page index -> dialog resource id
    std::optional<int> frameResult_;
};

// The script view of INSTALLER_SCRIPT, writing to INSTALLER_TRANSCRIPT (or
// standard output); nullptr when INSTALLER_SCRIPT is unset or empty.
std::unique_ptr<ScriptView> ScriptViewFromEnvironment();

}  // namespace ui
