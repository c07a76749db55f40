// The script view: performs the user's actions from a script (script.h) and
// writes a transcript of everything shown, one flushed line at a time, so a
// test can read it while the installer runs. The formats are described in
// docs/views.md.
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

#include "ui/script/script.h"
#include "ui/view.h"

namespace ui {

struct ScriptViewOptions {
    // How long a wait-for waits for its file before the script goes on.
    std::chrono::milliseconds waitTimeout{std::chrono::seconds(120)};
    std::chrono::milliseconds pollInterval{std::chrono::milliseconds(20)};
};

class ScriptView : public View {
public:
    // transcript: the file to write (created anew); nullopt writes to
    // standard output. A transcript file that cannot be created is reported
    // on standard error and standard output is used instead.
    ScriptView(script::Script script, const std::optional<std::filesystem::path>& transcript,
               ScriptViewOptions options = {});
    ~ScriptView() override;

    app::MessageResult ShowMessageBox(const app::MessageBoxRequest& request) override;
    void RunWizard(app::InstallState& state) override;

    void SetCaption(const std::wstring& text) override;
    void SetLargeIcon(int iconResource) override;
    bool CreatePage(int page, int layoutId) override;
    void ShowPage(int page, bool visible) override;
    std::optional<Rect> ControlRect(ControlRef control) const override;
    void MoveControl(ControlRef control, const Rect& rect) override;
    void SetControlText(ControlRef control, const std::wstring& text) override;
    void EnableControl(ControlRef control, bool enabled) override;
    bool IsControlEnabled(ControlRef control) const override;
    void SetDefaultButton(int buttonId) override;
    bool HasSystemMenu() const override { return true; }
    void AppendSystemMenuSeparator() override;
    void SetSystemMenuEntry(int command, const std::wstring& text) override;
    void DeleteSystemMenuEntry(int command) override;
    void EnableSystemMenuEntry(int command, bool enabled) override;
    int RunFrame(FrameEvents& events) override;
    void EndFrame(int result) override;

private:
    struct ControlState {
        std::optional<std::wstring> text;
        bool enabled = true;
        std::optional<Rect> rect;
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

    std::deque<script::Action> actions_;
    ScriptViewOptions options_;
    std::unique_ptr<std::ostream> file_;
    std::ostream* out_ = nullptr;
    std::map<ControlRef, ControlState> controls_;
    std::map<int, int> pages_;  // page index -> layout id
    std::optional<int> frameResult_;
};

// The script view of INSTALLER_SCRIPT, writing to INSTALLER_TRANSCRIPT (or
// standard output); nullptr when INSTALLER_SCRIPT is unset or empty.
std::unique_ptr<ScriptView> ScriptViewFromEnvironment();

}  // namespace ui
