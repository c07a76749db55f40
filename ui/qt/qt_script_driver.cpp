/*
 * Replays a script of actions on the Qt view's windows: the main frame, message boxes, the About
 * box and the folder chooser. Frame actions run one per timer step from the frame's event loop,
 * kStepMilliseconds apart, only while the frame is the active modal widget and no earlier action
 * is still running. AnswerBox answers boxes, and ChooserStep drives the chooser on its own timer
 * chain. All of them share the one queue actions_: a box or chooser takes the next action only
 * when it is of its kind. Every action and problem goes to the transcript.
 */
#include "ui/qt/qt_script_driver.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstdlib>
#include <string>
#include <utility>

#include "platform/text.h"
#include "ui/about_dlg.h"
#include "ui/folder_browse.h"
#include "ui/qt/qt_folder_dialog.h"
#include "ui/qt/qt_system_menu.h"
#include "ui/qt/qt_text.h"
#include "ui/script/environment_files.h"

namespace ui {

namespace {

using script::ActionKind;
using script::ControlName;

// The pause between two actions, so that each shows on the screen.
constexpr int kStepMilliseconds = 20;

// Only these kinds act on the frame; an Answer or chooser action reaching the frame is reported as
// a problem.
bool IsFrameAction(ActionKind kind) {
    return kind == ActionKind::Press || kind == ActionKind::SystemCommand || kind == ActionKind::Click ||
           kind == ActionKind::Select || kind == ActionKind::Type;
}

// Finds a descendant of the given type by the object name its dialog set; nullptr when it is
// absent or of another type.
template <typename Widget>
Widget* Named(QWidget& window, const char* name) {
    return window.findChild<Widget*>(QString::fromLatin1(name));
}

}  // namespace

// Problems met while reading the script enter the transcript before any action runs.
QtScriptDriver::QtScriptDriver(script::Script script, script::Transcript transcript)
    : transcript_(std::move(transcript)), actions_(script.actions, transcript_, script::WaitTimes{}) {
    for (const script::Problem& problem : script.problems) transcript_.Problem(problem);
}

// A driver exists only when INSTALLER_VIEW is exactly "windows" and the environment yields a
// script; otherwise nullptr.
std::unique_ptr<QtScriptDriver> QtScriptDriver::FromEnvironment() {
    const char* view = std::getenv("INSTALLER_VIEW");
    if (view == nullptr || std::string(view) != "windows") return nullptr;
    std::optional<script::Script> script = script::ScriptFromEnvironment();
    if (!script) return nullptr;
    return std::make_unique<QtScriptDriver>(std::move(*script), script::TranscriptFromEnvironment());
}

// Resetting closing_ makes the script's end be handled afresh for this frame.
void QtScriptDriver::DriveFrame(const DrivenFrame& frame) {
    frame_ = frame;
    closing_ = false;
    transcript_.Line("frame");
    ScheduleFrameStep();
}

// With the frame as context, a pending step is dropped if the frame is destroyed first.
void QtScriptDriver::ScheduleFrameStep() {
    if (frame_.frame != nullptr) QTimer::singleShot(kStepMilliseconds, frame_.frame, [this] { FrameStep(); });
}

// One action a step, from the frame's event loop; while an action still
// runs (the installation pumps the loop), the step waits.
void QtScriptDriver::FrameStep() {
    // A hidden or missing frame ends the chain until DriveFrame starts it again.
    if (frame_.frame == nullptr || !frame_.frame->isVisible()) return;
    // While a box or chooser is modal over the frame, or an action pumps the loop, the step only
    // retries later.
    if (acting_ || QApplication::activeModalWidget() != frame_.frame) {
        ScheduleFrameStep();
        return;
    }
    if (actions_.Next() == nullptr) {
        // Used up: the window is closed the way the user closes it; if the
        // logic keeps it open even then, the run ends as cancelled rather
        // than waiting for input that will never come.
        if (!closing_) {
            closing_ = true;
            transcript_.Line("script-end: closing the frame");
            frame_.frame->close();
            ScheduleFrameStep();
        } else {
            transcript_.Line("script-end: the frame stayed open");
            frame_.end(static_cast<int>(app::MessageResult::Cancel));
        }
        return;
    }
    // acting_ keeps a nested step, fired while the action pumps the loop, from starting a second
    // action.
    acting_ = true;
    PerformFrameAction(actions_.Take());
    acting_ = false;
    ScheduleFrameStep();
}

void QtScriptDriver::PerformFrameAction(const script::Action& action) {
    if (!IsFrameAction(action.kind)) {
        transcript_.Problem({action.line, action.kind == ActionKind::Answer
                                              ? "answer without a message box"
                                              : "chooser action without an open folder-browse dialog"});
        return;
    }
    if (action.kind == ActionKind::Press) {
        transcript_.Line("press: " + script::CommandName(action.command));
        auto* button = qobject_cast<QAbstractButton*>(frame_.control({kFrameWindow, action.command}));
        if (button != nullptr && button->isEnabled() && button->isVisible()) button->click();
        // The close box is always there: it asks the logic, which may refuse.
        else if (action.command == script::kCommandExit) frame_.frame->close();
        else transcript_.Problem({action.line, "button " + std::to_string(action.command) + " cannot be pressed"});
        return;
    }
    if (action.kind == ActionKind::SystemCommand) {
        transcript_.Line("system-command: " + std::to_string(action.command));
        // Without a system menu every system command is reported as a problem.
        QAction* entry = frame_.menu != nullptr ? frame_.menu->Entry(action.command) : nullptr;
        if (entry != nullptr && entry->isEnabled()) entry->trigger();
        else transcript_.Problem({action.line, "the system menu has no usable entry " + std::to_string(action.command)});
        return;
    }
    // Click, Select and Type need a usable control; Usable has already reported why one is not.
    QWidget* widget = Usable(action);
    if (widget == nullptr) return;
    const std::string name = ControlName(action.control);
    if (action.kind == ActionKind::Click) {
        auto* button = qobject_cast<QAbstractButton*>(widget);
        if (button == nullptr) return transcript_.Problem({action.line, name + " cannot be clicked"});
        transcript_.Line("click: " + name);
        button->click();
    } else if (action.kind == ActionKind::Select) {
        auto* list = qobject_cast<QComboBox*>(widget);
        if (list == nullptr || action.item < 0 || action.item >= list->count()) {
            return transcript_.Problem({action.line, name + " has no item " + std::to_string(action.item)});
        }
        transcript_.Line("select: " + name + " " + std::to_string(action.item));
        list->setCurrentIndex(action.item);
        // setCurrentIndex does not emit activated, the user-choice signal, so it is emitted here
        // for the logic to react.
        emit list->activated(action.item);
    } else {
        auto* edit = qobject_cast<QLineEdit*>(widget);
        if (edit == nullptr) return transcript_.Problem({action.line, name + " is not an edit field"});
        if (edit->isReadOnly()) return transcript_.Problem({action.line, name + " is read-only"});
        transcript_.Line("type: " + name + (action.text.empty() ? "" : " " + action.text));
        // Keys past the field's limit are refused, so the text is cut there.
        const QString typed = ToQt(platform::Utf8ToWide(action.text)).left(edit->maxLength());
        edit->setText(typed);
        // setText does not emit textEdited, so it is emitted as the user's typing would.
        emit edit->textEdited(typed);
    }
}

// The checks run in order (page, control, enabled, visible), and only the first failure is
// reported.
QWidget* QtScriptDriver::Usable(const script::Action& action) {
    const ControlRef control = action.control;
    const std::string name = ControlName(control);
    // kWholeWindow asks for the page itself, so a missing page is told apart from a missing
    // control.
    QWidget* window = frame_.control({control.window, kWholeWindow});
    QWidget* widget = window == nullptr ? nullptr : frame_.control(control);
    if (window == nullptr) transcript_.Problem({action.line, "there is no page " + std::to_string(control.window)});
    else if (widget == nullptr) transcript_.Problem({action.line, "there is no control " + name});
    else if (!widget->isEnabled()) transcript_.Problem({action.line, name + " is disabled"});
    else if (!widget->isVisible()) transcript_.Problem({action.line, name + " is hidden"});
    else return widget;
    return nullptr;
}

// The box's buttons are named by their answer (message boxes) or by their
// control id (the About box's OK, 1, which is also the answer OK).
void QtScriptDriver::AnswerBox(QWidget& box) {
    // The next action is taken only when it is an Answer; any other action stays queued for the
    // frame.
    auto* message = qobject_cast<QMessageBox*>(&box);
    const script::Action* next = actions_.Next();
    std::optional<app::MessageResult> answer;
    if (next != nullptr && next->kind == ActionKind::Answer) answer = actions_.Take().answer;
    QAbstractButton* button = nullptr;
    // A box that is not a QMessageBox is the About box; its OK is pressed whatever the scripted
    // answer.
    if (message == nullptr) {
        button = box.findChild<QAbstractButton*>(QString::number(kAboutOkButton));
    } else if (answer) {
        button = box.findChild<QAbstractButton*>(QString::number(static_cast<int>(*answer)));
        if (button == nullptr) {
            transcript_.Line("answer " + std::string(script::AnswerName(*answer)) +
                             " is not a button of this message box");
        }
    }
    // The fallback is the message box's Escape button, which is set only where the box allows
    // closing.
    if (button == nullptr && message != nullptr) button = message->escapeButton();
    if (button != nullptr) {
        // This works because the buttons' object names are answer numbers; the About OK's 1 reads
        // as OK.
        const auto pressed = static_cast<app::MessageResult>(button->objectName().toInt());
        transcript_.Line("answer: " + std::string(script::AnswerName(pressed)) + (answer ? "" : " (no scripted answer)"));
        button->click();
        return;
    }
    transcript_.Line("answer: closed (no scripted answer)");
    // With no button to press, done(0) closes the box as rejected.
    if (auto* dialog = qobject_cast<QDialog*>(&box)) dialog->done(0);
}

void QtScriptDriver::DriveChooser(QWidget& dialog) {
    transcript_.Line("chooser");
    // The QPointer lets later steps notice that the dialog is gone.
    QTimer::singleShot(kStepMilliseconds, &dialog, [this, open = QPointer<QWidget>(&dialog)] { ChooserStep(open); });
}

// The chooser's actions act on its tree, edit box and buttons; a selection
// goes through the tree as the user's click does.
void QtScriptDriver::ChooserStep(QPointer<QWidget> dialog) {
    // The chain ends once the dialog is closed or hidden, for example after OK accepted it.
    if (dialog.isNull() || !dialog->isVisible()) return;
    // The chooser is a QDialog that also implements FolderBrowseDialog, so the cast reaches its
    // operations.
    auto* chooser = dynamic_cast<FolderBrowseDialog*>(dialog.data());
    const script::Action* next = actions_.Next();
    // A missing or foreign action cancels the chooser rather than leaving it waiting; a foreign
    // action stays queued.
    if (chooser == nullptr || next == nullptr || !script::IsChooserAction(next->kind)) {
        transcript_.Line("chooser cancel (no scripted action)");
        if (auto* cancel = Named<QPushButton>(*dialog, kFolderCancelName)) cancel->click();
        return;
    }
    const script::Action action = actions_.Take();
    switch (action.kind) {
        case ActionKind::ChooserSelect:
            transcript_.Line("chooser select: " + action.text);
            // The selection is reported through the tree's own signal, as a click would be.
            chooser->SelectFolder(platform::Utf8ToWide(action.text));
            break;
        case ActionKind::ChooserType:
            if (auto* edit = Named<QLineEdit>(*dialog, kFolderEditName)) {
                transcript_.Line("chooser type: " + action.text);
                // Only the box's text changes here; OK reads it when pressed.
                edit->setText(ToQt(platform::Utf8ToWide(action.text)));
            } else {
                transcript_.Problem({action.line, "the chooser has no edit box"});
            }
            break;
        case ActionKind::ChooserOk:
            transcript_.Line("chooser ok");
            // A disabled OK is reported and the dialog stays open for the next step.
            if (auto* ok = Named<QPushButton>(*dialog, kFolderOkName); ok != nullptr && ok->isEnabled()) ok->click();
            else transcript_.Problem({action.line, "the chooser's OK button is disabled"});
            break;
        // ChooserCancel and any other chooser kind press Cancel.
        default:
            transcript_.Line("chooser cancel");
            if (auto* cancel = Named<QPushButton>(*dialog, kFolderCancelName)) cancel->click();
            break;
    }
    // A step follows even after OK or Cancel; it finds the dialog hidden and stops.
    QTimer::singleShot(kStepMilliseconds, dialog.data(), [this, dialog] { ChooserStep(dialog); });
}

}  // namespace ui
