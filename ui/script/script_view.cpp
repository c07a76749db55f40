/*
 * Answers the screen's calls for the script view by writing each thing shown to the transcript and
 * taking the user's part from the shared action queue. The constructor writes the script's
 * problems first, then builds the frame window from its layout. Pages, message boxes, the About
 * box and the folder chooser are each written as lines, and message boxes and the About box take
 * their answers through TakeAnswer. RunFrame takes one action at a time through Perform until
 * EndFrame stores a result, and closes the frame itself when the script runs out.
 */
#include "ui/script/script_view.h"

#include <cstdlib>

#include "platform/dialog_template.h"
#include "ui/message_box_buttons.h"
#include "ui/pages.h"
#include "ui/script/environment_files.h"
#include "ui/script/script_chooser.h"

namespace ui {

namespace {

using app::MessageResult;

// Gives each icon its transcript word; a value outside the listed enumerators falls through the
// switch and is written as "none".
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

// A buttons value outside the listed enumerators falls through the switch and is written as "ok".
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

// An owner value outside the listed enumerators falls through the switch and is written as "none".
std::string_view OwnerName(app::MessageOwner owner) {
    switch (owner) {
        case app::MessageOwner::None: return "none";
        case app::MessageOwner::ActiveWindow: return "active";
        case app::MessageOwner::MainWindow: return "main";
    }
    return "none";
}

// A task-modal OkCancel warning box with default 1, owned by the main window and with no caption,
// gives "message-box icon=warning buttons=ok-cancel default=1 owner=main task-modal caption=none".
// The flags appear only when set, always in the order rtl, task-modal, foreground.
std::string MessageBoxLine(const app::MessageBoxRequest& request) {
    std::string line = "message-box icon=" + std::string(IconName(request.icon)) +
                       " buttons=" + std::string(ButtonsName(request.buttons)) +
                       " default=" + std::to_string(request.defaultButton) +
                       " owner=" + std::string(OwnerName(request.owner));
    if (request.rightToLeftReading) line += " rtl";
    if (request.taskModal) line += " task-modal";
    if (request.setForeground) line += " foreground";
    line += " caption=" + (request.caption ? script::Quoted(*request.caption) : std::string("none"));
    return line;
}

// True only when the answer is one of the buttons ButtonsOf lists for the box's button set, so a
// scripted answer the box could not give is refused.
bool IsButtonOf(const app::MessageBoxRequest& request, MessageResult answer) {
    for (MessageResult button : ButtonsOf(request.buttons)) {
        if (button == answer) return true;
    }
    return false;
}

// Ids outside 1..0xFFFF are refused before loading because the id is passed as a 16-bit WORD;
// without this check 0x10001 would be cut to 1 and load the wrong layout.
std::optional<platform::DialogTemplate> LoadLayout(int dialogId, std::string& error) {
    if (dialogId <= 0 || dialogId > 0xFFFF) {
        error = "no dialog has that id";
        return std::nullopt;
    }
    return platform::LoadDialogTemplate(nullptr, static_cast<platform::WORD>(dialogId), &error);
}

// One entry of the About box for an item of its layout: a picture by its
// resource, a button or a text by its id when it has one.
std::string AboutEntry(const platform::DialogItem& item) {
    // Unnamed items get no number, so they are written as "about-text: "; a push button with id 1
    // is written as "about-button 1: ".
    const std::string id = IsUnnamedItem(item) ? "" : " " + std::to_string(item.id);
    if (TraitsOf(item).kind == ControlKind::PushButton) return "about-button" + id + ": ";
    return "about-text" + id + ": ";
}

}  // namespace

// Only a quiet view with no transcript path writes nowhere; in every other case
// Transcript(transcript) opens the file or uses standard output.
ScriptView::ScriptView(script::Script script, const std::optional<std::filesystem::path>& transcript,
                       ScriptViewOptions options)
    : ScriptView(std::move(script),
                 options.quiet && !transcript ? script::Transcript::Nowhere() : script::Transcript(transcript), options) {}

ScriptView::ScriptView(script::Script script, script::Transcript transcript, ScriptViewOptions options)
    : transcript_(std::move(transcript)),
      actions_(script.actions, transcript_, {options.waitTimeout, options.pollInterval}) {
    // The script's parse problems are written before anything else, so they head the transcript.
    for (const script::Problem& problem : script.problems) transcript_.Problem(problem);
    std::string error;
    std::optional<platform::DialogTemplate> frame = LoadLayout(kFrameDialog, error);
    if (!frame) {
        transcript_.Line("frame-failed: layout=" + std::to_string(kFrameDialog) + ": " + error);
        // When the frame's layout fails to load, the failure is written and the frame is built
        // from an empty template, so the view still has a frame window.
        frame.emplace();
    }
    windows_.Build(kFrameWindow, *frame);
}

ScriptView::~ScriptView() = default;

MessageResult ScriptView::TakeAnswer(const app::MessageBoxRequest& request) {
    // Next only looks at the head of the queue; a non-answer action stays queued for whatever
    // reads the queue next.
    const script::Action* next = actions_.Next();
    if (next == nullptr || next->kind != script::ActionKind::Answer) {
        // With no scripted answer, the box is closed the way the user would close it, as
        // ClosingAnswer decides.
        const MessageResult answer = ClosingAnswer(request);
        transcript_.Line("answer: " + std::string(script::AnswerName(answer)) + " (no scripted answer)");
        return answer;
    }
    // A refused answer is still taken from the queue, so it is reported once and the actions after
    // it go on.
    const script::Action action = actions_.Take();
    if (!IsButtonOf(request, action.answer)) {
        transcript_.Problem({action.line, "answer " + std::string(script::AnswerName(action.answer)) +
                                              " is not a button of this message box"});
        const MessageResult answer = ClosingAnswer(request);
        transcript_.Line("answer: " + std::string(script::AnswerName(answer)) + " (no scripted answer)");
        return answer;
    }
    transcript_.Line("answer: " + std::string(script::AnswerName(action.answer)));
    return action.answer;
}

MessageResult ScriptView::ShowMessageBox(const app::MessageBoxRequest& request) {
    transcript_.Line(MessageBoxLine(request));
    transcript_.Text("text: ", request.text);
    return TakeAnswer(request);
}

void ScriptView::SetCaption(const std::wstring& text) {
    if (script::ControlState* frame = windows_.Find({kFrameWindow, kWholeWindow})) frame->text = text;
    transcript_.Text("caption: ", text);
}

void ScriptView::SetLargeIcon(int iconResource) { transcript_.Line("icon: " + std::to_string(iconResource)); }

bool ScriptView::CreatePage(int page, int dialogId) {
    const std::string created = std::to_string(page) + " layout=" + std::to_string(dialogId);
    // Pages and the frame share windows_, so a page number equal to the frame's or to an existing
    // page is refused and nothing is rebuilt.
    if (page == kFrameWindow || windows_.HasWindow(page)) {
        transcript_.Line("page-failed: " + created + ": the page exists");
        return false;
    }
    std::string error;
    const std::optional<platform::DialogTemplate> layout = LoadLayout(dialogId, error);
    if (!layout) {
        transcript_.Line("page-failed: " + created + ": " + error);
        return false;
    }
    windows_.Build(page, *layout);
    transcript_.Line("page-created: " + created);
    return true;
}

void ScriptView::ShowPage(int page, bool visible) {
    // For an unknown page the shown or hidden line is still written, but no state changes.
    if (script::ControlState* state = windows_.Find({page, kWholeWindow})) state->visible = visible;
    transcript_.Line(std::string(visible ? "page-shown: " : "page-hidden: ") + std::to_string(page));
}

void ScriptView::SetDefaultButton(int buttonId) {
    // For an unknown button, Named writes a missing-control line and the default button stays as
    // it was.
    if (Named({kFrameWindow, buttonId}) == nullptr) return;
    defaultButton_ = buttonId;
    transcript_.Line("default-button: " + script::CommandName(buttonId));
}

void ScriptView::AppendSystemMenuSeparator() { transcript_.Line("system-menu separator"); }

void ScriptView::SetSystemMenuEntry(int command, const std::wstring& text) {
    transcript_.Text("system-menu set " + std::to_string(command) + ": ", text);
}

void ScriptView::DeleteSystemMenuEntry(int command) {
    transcript_.Line("system-menu delete " + std::to_string(command));
}

void ScriptView::EnableSystemMenuEntry(int command, bool enabled) {
    transcript_.Line(std::string(enabled ? "system-menu enable " : "system-menu disable ") + std::to_string(command));
}

void ScriptView::SetWaitCursor(bool waiting) {
    // Only a change is written; setting the same cursor state again writes nothing.
    if (waitCursor_ == waiting) return;
    waitCursor_ = waiting;
    transcript_.Line(waiting ? "cursor: wait" : "cursor: normal");
}

void ScriptView::Beep() { transcript_.Line("beep"); }

void ScriptView::AnnounceWizard(const StateLines& state) {
    transcript_.Line("wizard");
    // Each name and value pair of the state goes on its own line, in the order the state holds
    // them.
    for (const auto& [name, value] : state) transcript_.Line(name + ": " + value);
}

// The box as its layout shows it, with the logic's texts in place of the
// layout's; without its layout, the logic's texts alone.
void ScriptView::RunAboutBox(const AboutBox& box) {
    transcript_.Line("about-box layout=" + std::to_string(box.dialogId) + " caption=" + script::Quoted(box.caption));
    std::string error;
    const std::optional<platform::DialogTemplate> layout = LoadLayout(box.dialogId, error);
    if (!layout) {
        transcript_.Line("about-failed: " + error);
        for (const auto& [id, text] : box.texts) transcript_.Text("about-text " + std::to_string(id) + ": ", text);
    } else {
        for (const platform::DialogItem& item : layout->items) {
            // An item whose title is a number is a picture resource: its number is written, and
            // the logic's texts never replace it.
            if (item.title.IsNumber()) {
                transcript_.Line("about-picture: " + std::to_string(item.title.id));
                continue;
            }
            // Unnamed items always keep their layout title. Named items take the logic's text for
            // their id when there is one, otherwise their layout title.
            const auto replaced = IsUnnamedItem(item) ? box.texts.end() : box.texts.find(static_cast<int>(item.id));
            transcript_.Text(AboutEntry(item), replaced == box.texts.end() ? item.title.name : replaced->second);
        }
    }
    // The box is closed through TakeAnswer as an OK-only box, so only "answer ok" is accepted; any
    // other answer, or none, gets the ClosingAnswer of an OK-only box.
    app::MessageBoxRequest onlyOk;
    onlyOk.buttons = app::MessageButtons::Ok;
    TakeAnswer(onlyOk);
}

FolderBrowseResult ScriptView::BrowseForFolder(const FolderBrowseRequest& request, FolderBrowseEvents& events) {
    // The chooser shares this view's queue and transcript and lives only for this call, taking
    // chooser actions until one of them closes it.
    script::ScriptChooser chooser(request, transcript_, actions_);
    return chooser.Run(events);
}

bool ScriptView::PerformFrameAction(FrameEvents& events) {
    // A null head means the script has ended; this false return is what ends RunFrame's loop.
    if (actions_.Next() == nullptr) return false;
    Perform(actions_.Take(), events);
    return true;
}

void ScriptView::Perform(const script::Action& action, FrameEvents& events) {
    switch (action.kind) {
        case script::ActionKind::Press:
            transcript_.Line("press: " + script::CommandName(action.command));
            events.OnCommand(action.command);
            break;
        case script::ActionKind::SystemCommand:
            transcript_.Line("system-command: " + std::to_string(action.command));
            events.OnSystemCommand(action.command);
            break;
        case script::ActionKind::Click: Click(action, events); break;
        case script::ActionKind::Select: Select(action, events); break;
        case script::ActionKind::Type: Type(action, events); break;
        // The answer is taken and reported, because no message box is open to receive it.
        case script::ActionKind::Answer: transcript_.Problem({action.line, "answer without a message box"}); break;
        case script::ActionKind::ChooserSelect:
        case script::ActionKind::ChooserType:
        case script::ActionKind::ChooserOk:
        case script::ActionKind::ChooserCancel:
            transcript_.Problem({action.line, "chooser action without an open folder-browse dialog"});
            break;
        case script::ActionKind::WaitFor: break;  // performed by Next
    }
}

// The frame runs until the logic ends it. When the script has no more
// actions the window is closed the way the user closes it (command 2); if
// the logic keeps it open even then, the run ends with Cancel rather than
// waiting for input that will never come.
int ScriptView::RunFrame(FrameEvents& events) {
    // Clears the result of any earlier run so it cannot end this run at once.
    frameResult_.reset();
    transcript_.Line("frame");
    // The loop stops when an action leads the logic to call EndFrame, or when the queue is empty.
    while (!frameResult_ && PerformFrameAction(events)) {
    }
    if (!frameResult_) {
        transcript_.Line("script-end: closing the frame");
        // The exit command may lead the logic to call EndFrame; the check that follows handles the
        // case where it does not.
        events.OnCommand(script::kCommandExit);
    }
    if (!frameResult_) {
        transcript_.Line("script-end: the frame stayed open");
        // EndFrame was never called, so the Cancel result and its frame-end line are set here.
        frameResult_ = static_cast<int>(MessageResult::Cancel);
        transcript_.Line("frame-end: " + std::to_string(*frameResult_));
    }
    return *frameResult_;
}

void ScriptView::EndFrame(int result) {
    // Only records the result; RunFrame's loop sees it once the current action has returned.
    frameResult_ = result;
    transcript_.Line("frame-end: " + std::to_string(result));
}

std::unique_ptr<ScriptView> ScriptViewFromEnvironment() {
    // The script is then performed on the real windows (ui/qt/qt_script_driver.h).
    if (const char* view = std::getenv("INSTALLER_VIEW"); view != nullptr && std::string_view(view) == "windows") {
        return nullptr;
    }
    // The script first: a refused one leaves no transcript behind.
    std::optional<script::Script> script = script::ScriptFromEnvironment();
    // No script means no script view.
    if (!script) return nullptr;
    return std::make_unique<ScriptView>(std::move(*script), script::TranscriptFromEnvironment());
}

}  // namespace ui
