// A script performed on the real windows: with INSTALLER_VIEW=windows and
// INSTALLER_SCRIPT=FILE the Qt view shows its windows and the script's
// actions act on them as a user's hands would: pressing the frame's buttons,
// choosing system-menu entries, clicking, choosing and typing in the pages'
// controls, answering the boxes and working the folder chooser. Each action
// is written to the transcript (INSTALLER_TRANSCRIPT, else standard output)
// in the script view's words; one the windows cannot take (a control that is
// not there, is disabled or hidden) is written as a script-error and
// skipped. This is how the screenshots are taken and how the windowed view
// is tried end to end.
#pragma once

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

#include "ui/script/action_queue.h"
#include "ui/script/script.h"
#include "ui/script/transcript.h"
#include "ui/view.h"

namespace ui {

class SystemMenu;

// What the driver needs of the running frame.
struct DrivenFrame {
    QDialog* frame = nullptr;
    SystemMenu* menu = nullptr;
    // A control's widget, or a page's as kWholeWindow; nullptr when missing.
    std::function<QWidget*(ControlRef)> control;
    // Ends the run with this result, when the script is used up and the
    // logic keeps the frame open even after the close request.
    std::function<void(int)> end;
};

class QtScriptDriver {
public:
    QtScriptDriver(script::Script script, script::Transcript transcript);
    // The driver the environment asks for; nullptr when none. Throws
    // script::RefusedFile as ScriptViewFromEnvironment does.
    static std::unique_ptr<QtScriptDriver> FromEnvironment();

    // The frame has started to run: its actions are performed one by one
    // from its event loop until the frame ends.
    void DriveFrame(const DrivenFrame& frame);
    // A message box or the About box has opened: it is answered by the next
    // action when that is an answer, else closed as the user closes it.
    void AnswerBox(QWidget& box);
    // The folder chooser has opened: the chooser actions at the head of the
    // script work it; when none is left it is cancelled.
    void DriveChooser(QWidget& dialog);

private:
    void ScheduleFrameStep();
    void FrameStep();
    void PerformFrameAction(const script::Action& action);
    // The control the action names, when the user could act on it.
    QWidget* Usable(const script::Action& action);
    void ChooserStep(QPointer<QWidget> dialog);

    script::Transcript transcript_;
    script::ActionQueue actions_;
    DrivenFrame frame_;
    // True while an action of the frame runs (an installation may pump the
    // event loop meanwhile); the next action waits for its end.
    bool acting_ = false;
    bool closing_ = false;
};

}  // namespace ui
