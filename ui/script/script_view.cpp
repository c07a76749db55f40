#include "ui/script/script_view.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>
#include <utility>

#include "platform/text.h"
#include "ui/message_box_buttons.h"

namespace ui {

namespace {

using app::MessageResult;

std::string_view IconName(app::MessageIcon icon) {
    switch (icon) {
        case app::MessageIcon::None: return "none";
        case app::MessageIcon::Error: return "error";
        case app::MessageIcon::Warning: return "warning";
        case app::MessageIcon::Information: return "information";
        case app::MessageIcon::Question: return "question";
    }
    return "none";
}

std::string_view ButtonsName(app::MessageButtons buttons) {
    switch (buttons) {
        case app::MessageButtons::Ok: return "ok";
        case app::MessageButtons::OkCancel: return "ok-cancel";
        case app::MessageButtons::RetryCancel: return "retry-cancel";
        case app::MessageButtons::YesNo: return "yes-no";
        case app::MessageButtons::YesNoCancel: return "yes-no-cancel";
        case app::MessageButtons::AbortRetryIgnore: return "abort-retry-ignore";
    }
    return "ok";
}

std::string_view OwnerName(app::MessageOwner owner) {
    switch (owner) {
        case app::MessageOwner::None: return "none";
        case app::MessageOwner::ActiveWindow: return "active";
        case app::MessageOwner::MainWindow: return "main";
    }
    return "none";
}

// A text in double quotes, with '"' and '\' escaped by a backslash.
std::string Quoted(const std::wstring& text) {
    std::string quoted = "\"";
    for (char c : platform::WideToUtf8(text)) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

std::string MessageBoxLine(const app::MessageBoxRequest& request) {
    std::string line = "message-box icon=" + std::string(IconName(request.icon)) +
                       " buttons=" + std::string(ButtonsName(request.buttons)) +
                       " default=" + std::to_string(request.defaultButton) +
                       " owner=" + std::string(OwnerName(request.owner));
    if (request.rightToLeftReading) line += " rtl";
    if (request.taskModal) line += " task-modal";
    if (request.setForeground) line += " foreground";
    line += " caption=" + (request.caption ? Quoted(*request.caption) : std::string("none"));
    return line;
}

using script::ControlName;

std::string RectText(const Rect& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

std::filesystem::path PathFromUtf8(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

bool IsButtonOf(const app::MessageBoxRequest& request, MessageResult answer) {
    for (MessageResult button : ButtonsOf(request.buttons)) {
        if (button == answer) return true;
    }
    return false;
}

std::string ItemNumber(int index) { return index < 0 ? std::string("none") : std::to_string(index); }

}  // namespace

ScriptView::ScriptView(script::Script script, const std::optional<std::filesystem::path>& transcript,
                       ScriptViewOptions options)
    : actions_(script.actions.begin(), script.actions.end()), options_(options), out_(&std::cout) {
    if (transcript) {
        auto file = std::make_unique<std::ofstream>(*transcript, std::ios::binary | std::ios::trunc);
        if (*file) {
            file_ = std::move(file);
            out_ = file_.get();
        } else {
            std::cerr << "installer: cannot create the transcript " << transcript->string()
                      << "; writing it to standard output\n";
        }
    }
    for (const script::Problem& problem : script.problems) ReportProblem(problem);
}

ScriptView::~ScriptView() = default;

void ScriptView::WriteLine(const std::string& line) {
    *out_ << line << '\n';
    out_->flush();
}

// "\r\n", "\n" and "\r" alike end a line of the text; the continuation lines
// are indented by two spaces, so a reader can tell them from the next entry.
void ScriptView::WriteText(const std::string& label, const std::wstring& text) {
    std::size_t start = 0;
    bool first = true;
    while (true) {
        std::size_t stop = text.find_first_of(L"\r\n", start);
        const std::wstring piece = text.substr(start, stop == std::wstring::npos ? std::wstring::npos : stop - start);
        WriteLine((first ? label : std::string("  ")) + platform::WideToUtf8(piece));
        first = false;
        if (stop == std::wstring::npos) return;
        if (text[stop] == L'\r' && stop + 1 < text.size() && text[stop + 1] == L'\n') ++stop;
        start = stop + 1;
    }
}

void ScriptView::ReportProblem(const script::Problem& problem) {
    WriteLine(problem.line == 0 ? "script-error: " + problem.message
                                : "script-error line " + std::to_string(problem.line) + ": " + problem.message);
}

void ScriptView::WaitFor(const std::string& path) {
    WriteLine("wait-for: " + path);
    const std::filesystem::path file = PathFromUtf8(path);
    const auto deadline = std::chrono::steady_clock::now() + options_.waitTimeout;
    std::error_code error;
    while (!std::filesystem::exists(file, error)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            WriteLine("wait-for: timed out, going on");
            return;
        }
        std::this_thread::sleep_for(options_.pollInterval);
    }
}

void ScriptView::PerformWaits() {
    while (!actions_.empty() && actions_.front().kind == script::ActionKind::WaitFor) {
        const std::string path = actions_.front().path;
        actions_.pop_front();
        WaitFor(path);
    }
}

MessageResult ScriptView::TakeAnswer(const app::MessageBoxRequest& request) {
    PerformWaits();
    if (actions_.empty() || actions_.front().kind != script::ActionKind::Answer) {
        const MessageResult answer = ClosingAnswer(request);
        WriteLine("answer: " + std::string(script::AnswerName(answer)) + " (no scripted answer)");
        return answer;
    }
    const script::Action action = actions_.front();
    actions_.pop_front();
    if (!IsButtonOf(request, action.answer)) {
        ReportProblem({action.line, "answer " + std::string(script::AnswerName(action.answer)) +
                                        " is not a button of this message box"});
        const MessageResult answer = ClosingAnswer(request);
        WriteLine("answer: " + std::string(script::AnswerName(answer)) + " (no scripted answer)");
        return answer;
    }
    WriteLine("answer: " + std::string(script::AnswerName(action.answer)));
    return action.answer;
}

MessageResult ScriptView::ShowMessageBox(const app::MessageBoxRequest& request) {
    WriteLine(MessageBoxLine(request));
    WriteText("text: ", request.text);
    return TakeAnswer(request);
}

void ScriptView::SetCaption(const std::wstring& text) { WriteText("caption: ", text); }

void ScriptView::SetLargeIcon(int iconResource) { WriteLine("icon: " + std::to_string(iconResource)); }

bool ScriptView::CreatePage(int page, int dialogId) {
    pages_[page] = dialogId;
    controls_[{page, kWholeWindow}].enabled = true;
    WriteLine("page-created: " + std::to_string(page) + " layout=" + std::to_string(dialogId));
    return true;
}

void ScriptView::ShowPage(int page, bool visible) {
    WriteLine(std::string(visible ? "page-shown: " : "page-hidden: ") + std::to_string(page));
}

std::optional<Rect> ScriptView::ControlRect(ControlRef control) const {
    const auto found = controls_.find(control);
    return found == controls_.end() ? std::nullopt : found->second.rect;
}

void ScriptView::MoveControl(ControlRef control, const Rect& rect) {
    ControlState& state = controls_[control];
    if (state.rect == rect) return;
    state.rect = rect;
    WriteLine("move " + ControlName(control) + ": " + RectText(rect));
}

void ScriptView::SetControlText(ControlRef control, const std::wstring& text) {
    ControlState& state = controls_[control];
    if (state.text == text) return;
    state.text = text;
    WriteText("text " + ControlName(control) + ": ", text);
}

std::wstring ScriptView::ControlText(ControlRef control) const { return StateOf(control).text.value_or(L""); }

void ScriptView::EnableControl(ControlRef control, bool enabled) {
    ControlState& state = controls_[control];
    if (state.enabled == enabled) return;
    state.enabled = enabled;
    WriteLine(std::string(enabled ? "enable " : "disable ") + ControlName(control));
}

bool ScriptView::IsControlEnabled(ControlRef control) const {
    const auto found = controls_.find(control);
    return found == controls_.end() || found->second.enabled;
}

void ScriptView::SetDefaultButton(int buttonId) {
    WriteLine("default-button: " + script::CommandName(buttonId));
}

const ScriptView::ControlState& ScriptView::StateOf(ControlRef control) const {
    static const ControlState kNeverNamed;
    const auto found = controls_.find(control);
    return found == controls_.end() ? kNeverNamed : found->second;
}

void ScriptView::SetChecked(ControlRef control, bool checked) {
    ControlState& state = controls_[control];
    if (state.checked == checked) return;
    state.checked = checked;
    WriteLine(std::string(checked ? "check " : "uncheck ") + ControlName(control));
}

bool ScriptView::IsChecked(ControlRef control) const { return StateOf(control).checked; }

void ScriptView::SetListItems(ControlRef control, const std::vector<ListItem>& items) {
    std::vector<ListItem> list = items;
    for (ListItem& item : list) item.image = std::max(item.image, -1);
    ControlState& state = controls_[control];
    if (state.items != list) {
        state.items = std::move(list);
        const std::string name = ControlName(control);
        WriteLine("items " + name + ": " + std::to_string(state.items.size()));
        for (std::size_t i = 0; i < state.items.size(); ++i) {
            WriteText("item " + name + " " + std::to_string(i) + " image=" + ItemNumber(state.items[i].image) + ": ",
                      state.items[i].text);
        }
    }
    SelectItem(control, -1);
}

void ScriptView::SelectItem(ControlRef control, int index) {
    ControlState& state = controls_[control];
    const bool named = index >= 0 && static_cast<std::size_t>(index) < state.items.size();
    const int selected = named ? index : -1;
    if (state.selected == selected) return;
    state.selected = selected;
    WriteLine("selection " + ControlName(control) + ": " + ItemNumber(selected));
}

int ScriptView::SelectedItem(ControlRef control) const { return StateOf(control).selected; }

void ScriptView::SetProgress(ControlRef control, int position) {
    ControlState& state = controls_[control];
    const int clamped = std::clamp(position, 0, 100);
    if (state.progress == clamped) return;
    state.progress = clamped;
    WriteLine("progress " + ControlName(control) + ": " + std::to_string(clamped));
}

int ScriptView::Progress(ControlRef control) const { return StateOf(control).progress; }

void ScriptView::SetButtonKind(ControlRef control, ButtonKind kind) { controls_[control].kind = kind; }

void ScriptView::AppendSystemMenuSeparator() { WriteLine("system-menu separator"); }

void ScriptView::SetSystemMenuEntry(int command, const std::wstring& text) {
    WriteText("system-menu set " + std::to_string(command) + ": ", text);
}

void ScriptView::DeleteSystemMenuEntry(int command) { WriteLine("system-menu delete " + std::to_string(command)); }

void ScriptView::EnableSystemMenuEntry(int command, bool enabled) {
    WriteLine(std::string(enabled ? "system-menu enable " : "system-menu disable ") + std::to_string(command));
}

bool ScriptView::PerformFrameAction(FrameEvents& events) {
    PerformWaits();
    if (actions_.empty()) return false;
    const script::Action action = actions_.front();
    actions_.pop_front();
    switch (action.kind) {
        case script::ActionKind::Press:
            WriteLine("press: " + script::CommandName(action.command));
            events.OnCommand(action.command);
            break;
        case script::ActionKind::SystemCommand:
            WriteLine("system-command: " + std::to_string(action.command));
            events.OnSystemCommand(action.command);
            break;
        case script::ActionKind::Click: Click(action, events); break;
        case script::ActionKind::Select: Select(action, events); break;
        case script::ActionKind::Type: Type(action, events); break;
        case script::ActionKind::Answer:
            ReportProblem({action.line, "answer without a message box"});
            break;
        case script::ActionKind::WaitFor:
            break;  // performed above
    }
    return true;
}

// A control of a page that does not exist, or that is disabled (itself or
// its page), does not take the user's action.
bool ScriptView::CanUse(const script::Action& action) {
    const ControlRef control = action.control;
    if (control.window != kFrameWindow && !pages_.contains(control.window)) {
        ReportProblem({action.line, "there is no page " + std::to_string(control.window)});
        return false;
    }
    if (!IsControlEnabled(control) || !IsControlEnabled({control.window, kWholeWindow})) {
        ReportProblem({action.line, ControlName(control) + " is disabled"});
        return false;
    }
    return true;
}

// A frame control is one of the frame's buttons: its click is the button's
// command, as in the windowed view.
void ScriptView::Click(const script::Action& action, FrameEvents& events) {
    if (!CanUse(action)) return;
    const ControlRef control = action.control;
    WriteLine("click: " + ControlName(control));
    if (control.window == kFrameWindow) {
        events.OnCommand(control.id);
        return;
    }
    switch (StateOf(control).kind) {
        case ButtonKind::Push: break;
        case ButtonKind::CheckBox: SetChecked(control, !IsChecked(control)); break;
        case ButtonKind::Option:
            SetChecked(control, true);
            for (auto& [other, state] : controls_) {
                if (other.window == control.window && other != control && state.kind == ButtonKind::Option) {
                    SetChecked(other, false);
                }
            }
            break;
    }
    events.OnControlEvent(control, ControlEvent::Clicked);
}

void ScriptView::Select(const script::Action& action, FrameEvents& events) {
    if (!CanUse(action)) return;
    const ControlRef control = action.control;
    if (static_cast<std::size_t>(action.item) >= StateOf(control).items.size()) {
        ReportProblem({action.line, ControlName(control) + " has no item " + std::to_string(action.item)});
        return;
    }
    WriteLine("select: " + ControlName(control) + " " + std::to_string(action.item));
    SelectItem(control, action.item);
    events.OnControlEvent(control, ControlEvent::SelectionChanged);
}

void ScriptView::Type(const script::Action& action, FrameEvents& events) {
    if (!CanUse(action)) return;
    const ControlRef control = action.control;
    WriteLine("type: " + ControlName(control) + (action.text.empty() ? "" : " " + action.text));
    SetControlText(control, platform::Utf8ToWide(action.text));
    events.OnControlEvent(control, ControlEvent::TextChanged);
}

// The frame runs until the logic ends it. When the script has no more
// actions the window is closed the way the user closes it (command 2); if
// the logic keeps it open even then, the run ends with Cancel rather than
// waiting for input that will never come.
int ScriptView::RunFrame(FrameEvents& events) {
    frameResult_.reset();
    WriteLine("frame");
    while (!frameResult_ && PerformFrameAction(events)) {
    }
    if (!frameResult_) {
        WriteLine("script-end: closing the frame");
        events.OnCommand(script::kCommandExit);
    }
    if (!frameResult_) {
        WriteLine("script-end: the frame stayed open");
        frameResult_ = static_cast<int>(MessageResult::Cancel);
        WriteLine("frame-end: " + std::to_string(*frameResult_));
    }
    return *frameResult_;
}

void ScriptView::EndFrame(int result) {
    frameResult_ = result;
    WriteLine("frame-end: " + std::to_string(result));
}

std::unique_ptr<ScriptView> ScriptViewFromEnvironment() {
    const char* scriptPath = std::getenv("INSTALLER_SCRIPT");
    if (scriptPath == nullptr || *scriptPath == '\0') return nullptr;
    std::optional<std::filesystem::path> transcript;
    if (const char* path = std::getenv("INSTALLER_TRANSCRIPT"); path != nullptr && *path != '\0') {
        transcript = PathFromUtf8(path);
    }
    return std::make_unique<ScriptView>(script::ReadScript(PathFromUtf8(scriptPath)), transcript);
}

}  // namespace ui
