// The script view: its script, the answers it gives, its waits, the frame run
// it drives, and the transcript a test reads back.

#include "ui/script/script_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/install_state.h"
#include "app/texts.h"
#include "platform/console.h"
#include "platform/desktop.h"
#include "platform/environment_files.h"
#include "tests/support/environment.h"
#include "tests/ui/script_view_fixture.h"
#include "ui/pages.h"
#include "ui/script/trusted_files.h"
#include "ui/view_factory.h"

namespace {

namespace fs = std::filesystem;
using app::MessageButtons;
using app::MessageIcon;
using app::MessageResult;
using script_view_test::Lines;
using script_view_test::ReadAll;
using script_view_test::RecordingFrame;
using script_view_test::ScriptViewTest;
using ui::script::Action;
using ui::script::ActionKind;

// Builds the box most tests use: fixed text, caption and icon, with only the buttons and the
// preselected button varying. The one-line text keeps each box at three transcript lines (the
// message-box line, its text line and its answer line). Four boxes therefore give twelve lines,
// with the answers at indexes 2, 5, 8 and 11.
app::MessageBoxRequest Box(MessageButtons buttons, int defaultButton = 0) {
    app::MessageBoxRequest request;
    request.text = L"text";
    request.caption = L"Installer \u2013 Carpentix 7.10p";
    request.icon = MessageIcon::Warning;
    request.buttons = buttons;
    request.defaultButton = defaultButton;
    return request;
}

// ---- the script ----

TEST(ScriptParse, ReadsEveryActionInOrderSkippingCommentsAndBlankLines) {
    const ui::script::Script script = ui::script::ParseScript(
        "\xEF\xBB\xBF# start\r\n"
        "answer retry\r\n"
        "\n"
        "   ANSWER  No  \n"
        "wait-for /tmp/a folder/# not a comment\n"
        "press next\n"
        "press Back\n"
        "press exit\n"
        "press 1005\n"
        "system-command 16");
    // Fields are kind, line, answer, text and number. Actions that carry no answer hold Ok. Button
    // words map to numbers: next is 1, exit is 2 and back is 3. A bare number such as 1005 passes
    // through unchanged. wait-for keeps the rest of its line verbatim, so its blanks and a '#'
    // stay part of the path.
    const std::vector<Action> expected{
        {ActionKind::Answer, 2, MessageResult::Retry, "", 0},
        {ActionKind::Answer, 4, MessageResult::No, "", 0},
        {ActionKind::WaitFor, 5, MessageResult::Ok, "/tmp/a folder/# not a comment", 0},
        {ActionKind::Press, 6, MessageResult::Ok, "", 1},
        {ActionKind::Press, 7, MessageResult::Ok, "", 3},
        {ActionKind::Press, 8, MessageResult::Ok, "", 2},
        {ActionKind::Press, 9, MessageResult::Ok, "", 1005},
        {ActionKind::SystemCommand, 10, MessageResult::Ok, "", 16},
    };
    EXPECT_EQ(script.actions, expected);
    EXPECT_TRUE(script.problems.empty());
}

TEST(ScriptParse, KeepsLinesItCannotUnderstandAsProblemsAndGoesOn) {
    const ui::script::Script script = ui::script::ParseScript(
        "answer maybe\n"
        "wait-for\n"
        "press sideways\n"
        "system-command x16\n"
        "dance\n"
        "answer ok\n");
    ASSERT_EQ(script.actions.size(), 1u);
    EXPECT_EQ(script.actions[0].answer, MessageResult::Ok);
    const std::vector<ui::script::Problem> expected{
        {1, "unknown answer \"maybe\""},
        {2, "wait-for needs a path"},
        {3, "unknown button \"sideways\""},
        {4, "system-command needs a number, not \"x16\""},
        {5, "unknown action \"dance\""},
    };
    EXPECT_EQ(script.problems, expected);
}

// Controls are written "pageN.ID" or "frame.ID", with the prefix matched in any case. Frame
// controls carry ui::kFrameWindow as their page, and page numbers may have several digits, as in
// page12.
TEST(ScriptParse, ReadsTheUsersActionsOnControls) {
    const ui::script::Script script = ui::script::ParseScript(
        "click page3.1011\n"
        "CLICK Frame.1\n"
        "select PAGE0.1023   2\n"
        "type page2.1007 C:\\Program Files\\Gr\xC3\xB6\xC3\x9F\xC3\xA9  \n"
        "type page2.1007\n"
        "click page12.7\n");
    // Every script line here is an action, so each action's line is its index plus one.
    ASSERT_TRUE(script.problems.empty()) << script.problems[0].message;
    ASSERT_EQ(script.actions.size(), 6u);
    struct Expected {
        ActionKind kind;
        ui::ControlRef control;
        int item;
        std::string text;
    };
    // select stores its item in the item field. type stores the trimmed rest of the line as text,
    // and an empty text is allowed.
    const Expected expected[] = {
        {ActionKind::Click, {3, 1011}, 0, ""},
        {ActionKind::Click, {ui::kFrameWindow, 1}, 0, ""},
        {ActionKind::Select, {0, 1023}, 2, ""},
        // The rest of the line, inner blanks kept, outer ones not.
        {ActionKind::Type, {2, 1007}, 0, "C:\\Program Files\\Gr\xC3\xB6\xC3\x9F\xC3\xA9"},
        // Nothing typed: the field is emptied.
        {ActionKind::Type, {2, 1007}, 0, ""},
        {ActionKind::Click, {12, 7}, 0, ""},
    };
    for (std::size_t i = 0; i < script.actions.size(); ++i) {
        SCOPED_TRACE(i);
        const Action& action = script.actions[i];
        EXPECT_EQ(action.line, static_cast<int>(i) + 1);
        EXPECT_EQ(action.kind, expected[i].kind);
        EXPECT_EQ(action.control, expected[i].control);
        EXPECT_EQ(action.item, expected[i].item);
        EXPECT_EQ(action.text, expected[i].text);
    }
}

// Both words of a chooser action are matched in any case, and the blanks between them are dropped,
// so "CHOOSER Type  D:" yields "D:". ok and cancel carry no text. All four kinds count as chooser
// actions.
TEST(ScriptParse, ReadsTheChooserActions) {
    const ui::script::Script script = ui::script::ParseScript(
        "chooser select C:\\Program Files (x86)\\Quillon  \n"
        "CHOOSER Type  D:\n"
        "chooser type\n"
        "chooser OK\n"
        "chooser cancel\n");
    ASSERT_TRUE(script.problems.empty()) << script.problems[0].message;
    const std::vector<std::pair<ActionKind, std::string>> expected{
        {ActionKind::ChooserSelect, "C:\\Program Files (x86)\\Quillon"},
        {ActionKind::ChooserType, "D:"},
        {ActionKind::ChooserType, ""},
        {ActionKind::ChooserOk, ""},
        {ActionKind::ChooserCancel, ""},
    };
    ASSERT_EQ(script.actions.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(script.actions[i].kind, expected[i].first);
        EXPECT_EQ(script.actions[i].text, expected[i].second);
        EXPECT_TRUE(ui::script::IsChooserAction(script.actions[i].kind));
    }
}

// Each line is rejected for its own reason: a missing control, a page without a number, control 0,
// an unknown prefix, words after a click, a negative, non-numeric or second item, a frame control
// for select or type, or a missing or extra chooser argument. The message quotes everything after
// the keyword.
TEST(ScriptParse, MalformedActionsOnControlsAndTheChooserAreProblems) {
    const std::pair<const char*, const char*> cases[] = {
        {"click", "click needs a control such as page2.1005 or frame.1, not \"\""},
        {"click page3", "click needs a control such as page2.1005 or frame.1, not \"page3\""},
        {"click page3.0", "click needs a control such as page2.1005 or frame.1, not \"page3.0\""},
        {"click page.5", "click needs a control such as page2.1005 or frame.1, not \"page.5\""},
        {"click page-1.5", "click needs a control such as page2.1005 or frame.1, not \"page-1.5\""},
        {"click window1.5", "click needs a control such as page2.1005 or frame.1, not \"window1.5\""},
        {"click page3.1011 twice", "click needs a control such as page2.1005 or frame.1, not \"page3.1011 twice\""},
        {"select page0.1023", "select needs a control of a page and an item number, not \"page0.1023\""},
        {"select page0.1023 -1", "select needs a control of a page and an item number, not \"page0.1023 -1\""},
        {"select page0.1023 two", "select needs a control of a page and an item number, not \"page0.1023 two\""},
        {"select page0.1023 1 2", "select needs a control of a page and an item number, not \"page0.1023 1 2\""},
        {"select frame.1 0", "select needs a control of a page and an item number, not \"frame.1 0\""},
        {"type", "type needs a control of a page, not \"\""},
        {"type page2 C:\\Apps", "type needs a control of a page, not \"page2\""},
        {"type frame.1 text", "type needs a control of a page, not \"frame.1\""},
        {"chooser", "chooser needs select FOLDER, type TEXT, ok or cancel, not \"\""},
        {"chooser select", "chooser needs select FOLDER, type TEXT, ok or cancel, not \"select\""},
        {"chooser ok now", "chooser needs select FOLDER, type TEXT, ok or cancel, not \"ok now\""},
        {"chooser cancel 2", "chooser needs select FOLDER, type TEXT, ok or cancel, not \"cancel 2\""},
        {"chooser open", "chooser needs select FOLDER, type TEXT, ok or cancel, not \"open\""},
    };
    for (const auto& [line, message] : cases) {
        SCOPED_TRACE(line);
        const ui::script::Script script = ui::script::ParseScript(std::string("press next\n") + line + "\n");
        EXPECT_EQ(script.actions.size(), 1u);
        EXPECT_EQ(script.problems, (std::vector<ui::script::Problem>{{2, message}}));
    }
}

TEST(ScriptParse, AMissingScriptFileIsAProblemNotAFailure) {
    const ui::script::Script script = ui::script::ReadScript("/nonexistent/carpentix/script.txt");
    EXPECT_TRUE(script.actions.empty());
    ASSERT_EQ(script.problems.size(), 1u);
    EXPECT_EQ(script.problems[0].line, 0);
}

// What cannot be a script is refused at once, with its reason: nothing waits
// on a pipe, reads a device for ever, or throws on a folder.
TEST(ScriptParse, WhatIsNoScriptFileIsRefusedAtOnce) {
    // The folder under the system temp directory holds a file one byte longer than
    // ui::script::kLongestScript. The expected message shows that limit as 1048576 bytes.
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "carpentix-script-test";
    std::filesystem::create_directories(folder);
    const std::filesystem::path large = folder / "large.txt";
    std::ofstream(large) << std::string(ui::script::kLongestScript + 1, '#');
    struct Case {
        std::filesystem::path path;
        const char* problem;
    };
    // Each refusal reads "the script <path>" plus its reason. A folder counts as no file, and so
    // does /dev/zero, a device that never ends.
    std::vector<Case> cases{
        {folder, " is no file"},
        {large, " is longer than 1048576 bytes"},
    };
#ifndef _WIN32
    cases.push_back({"/dev/zero", " is no file"});
#endif
    for (const auto& c : cases) {
        const ui::script::Script script = ui::script::ReadScript(c.path);
        EXPECT_TRUE(script.actions.empty()) << c.path;
        ASSERT_EQ(script.problems.size(), 1u) << c.path;
        EXPECT_EQ(script.problems[0].message, "the script " + c.path.string() + c.problem);
    }
    // Removes the temp folder and the oversized file made above.
    std::filesystem::remove_all(folder);
}

// ---- the view ----

TEST_F(ScriptViewTest, AnswersAreTakenInOrderOnePerMessageBox) {
    // Answers are consumed one per box, in script order. Once they run out, a RetryCancel box is
    // answered Cancel, as if closed, and its answer line says there was no scripted answer.
    ui::ScriptView view = MakeView("answer retry\nanswer retry\nanswer cancel\n");
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Retry);
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Retry);
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Cancel);
    // The script is used up: the next box is closed.
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Cancel);
    const std::vector<std::string> lines = transcript();
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[2], "answer: retry");
    EXPECT_EQ(lines[5], "answer: retry");
    EXPECT_EQ(lines[8], "answer: cancel");
    EXPECT_EQ(lines[11], "answer: cancel (no scripted answer)");
}

// With an empty script, a box that offers Cancel gets Cancel, and an Ok-only box gets Ok. For
// YesNo and AbortRetryIgnore the preselected button decides. For YesNo, 1 picks No, while 7, out
// of range, falls back to the first button, Yes. For AbortRetryIgnore, 2 picks the third button,
// Ignore.
TEST_F(ScriptViewTest, ABoxWithoutScriptedAnswerIsAnsweredAsIfClosed) {
    struct Case {
        MessageButtons buttons;
        int defaultButton;
        MessageResult expected;
        const char* line;
    };
    const Case cases[] = {
        {MessageButtons::Ok, 0, MessageResult::Ok, "answer: ok (no scripted answer)"},
        {MessageButtons::OkCancel, 0, MessageResult::Cancel, "answer: cancel (no scripted answer)"},
        {MessageButtons::RetryCancel, 0, MessageResult::Cancel, "answer: cancel (no scripted answer)"},
        {MessageButtons::YesNoCancel, 0, MessageResult::Cancel, "answer: cancel (no scripted answer)"},
        // No way to close these: Enter presses the preselected button.
        {MessageButtons::YesNo, 1, MessageResult::No, "answer: no (no scripted answer)"},
        {MessageButtons::YesNo, 7, MessageResult::Yes, "answer: yes (no scripted answer)"},
        {MessageButtons::AbortRetryIgnore, 2, MessageResult::Ignore, "answer: ignore (no scripted answer)"},
    };
    // Each case makes a new view with the same transcript path, and only the last transcript line
    // is compared.
    for (const Case& c : cases) {
        ui::ScriptView view = MakeView("");
        EXPECT_EQ(view.ShowMessageBox(Box(c.buttons, c.defaultButton)), c.expected) << c.line;
        EXPECT_EQ(transcript().back(), c.line);
    }
}

TEST_F(ScriptViewTest, AnAnswerThatIsNotAButtonOfTheBoxIsReportedAndUsedUp) {
    ui::ScriptView view = MakeView("# yes is not on this box\nanswer yes\nanswer retry\n");
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Cancel);
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Retry);
    const std::vector<std::string> lines = transcript();
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[2], "script-error line 2: answer yes is not a button of this message box");
    EXPECT_EQ(lines[3], "answer: cancel (no scripted answer)");
}

// Script problems are written as soon as the view is built, before any box, so the transcript
// holds that single line. The valid "answer ok" is still used afterwards.
TEST_F(ScriptViewTest, ProblemsOfTheScriptOpenTheTranscript) {
    ui::ScriptView view = MakeView("answer ok\nfly away\n");
    EXPECT_EQ(transcript(), std::vector<std::string>{"script-error line 2: unknown action \"fly away\""});
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::Ok)), MessageResult::Ok);
}

// The header lists the icon, the buttons, the preselected button and the owner. It adds rtl,
// task-modal and foreground only when they are set, and quotes the caption with its quotes and
// backslashes escaped. An empty caption prints as "none".
TEST_F(ScriptViewTest, TranscriptShowsTheBoxWithItsTextInUtf8AndLineBreaksIndented) {
    ui::ScriptView view = MakeView("answer yes\n");
    app::MessageBoxRequest request;
    // "\r\n" and "\n" both break the text. Each line after the first is indented by two blanks, so
    // the empty middle line prints as just two blanks.
    request.text = L"Installation is not complete.\r\n\r\nDo you still confirm exit Installation ?";
    request.caption = L"Installer \u2013 Carpentix 7.10p";
    request.icon = MessageIcon::Question;
    request.buttons = MessageButtons::YesNo;
    request.defaultButton = 1;
    request.owner = app::MessageOwner::MainWindow;
    view.ShowMessageBox(request);

    // A request left at its defaults prints as icon none, buttons ok, default 0 and owner none.
    // The set flags appear after the owner.
    app::MessageBoxRequest bare;
    bare.text = L"Gr\u00fc\u00dfe \u05e9\u05dc\u05d5\u05dd\nCette version";
    bare.icon = MessageIcon::Error;
    bare.rightToLeftReading = true;
    bare.taskModal = true;
    bare.setForeground = true;
    view.ShowMessageBox(bare);

    app::MessageBoxRequest quoted;
    // An empty text still writes "text: " with its trailing blank, so every box keeps its text
    // line.
    quoted.text = L"";
    quoted.caption = L"say \"C:\\x\"";
    view.ShowMessageBox(quoted);

    const std::vector<std::string> expected{
        "message-box icon=question buttons=yes-no default=1 owner=main caption=\"Installer – Carpentix 7.10p\"",
        "text: Installation is not complete.",
        "  ",
        "  Do you still confirm exit Installation ?",
        "answer: yes",
        "message-box icon=error buttons=ok default=0 owner=none rtl task-modal foreground caption=none",
        "text: Grüße שלום",
        "  Cette version",
        "answer: ok (no scripted answer)",
        "message-box icon=none buttons=ok default=0 owner=none caption=\"say \\\"C:\\\\x\\\"\"",
        "text: ",
        "answer: ok (no scripted answer)",
    };
    EXPECT_EQ(transcript(), expected);
}

TEST_F(ScriptViewTest, WaitForHoldsTheAnswerUntilTheFileExists) {
    // The file name contains a blank, which shows that wait-for takes its whole path. The file is
    // created only by the helper thread.
    const fs::path go = folder() / "go now";
    ui::ScriptView view = MakeView("answer retry\nwait-for " + go.string() + "\nanswer cancel\n");
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Retry);

    // A test steps in while the second box is shown: it sees the wait in the
    // transcript, finds the box still unanswered, and lets the run go on.
    std::vector<std::string> seenWhileWaiting;
    // The helper polls the transcript every 5 ms until the view writes "wait-for: ". It then waits
    // 100 ms more, snapshots the transcript and only then creates the file. The snapshot therefore
    // shows whether an answer was given before the file existed.
    std::thread stepIn([&] {
        while (ReadAll(transcriptPath()).find("wait-for: ") == std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        seenWhileWaiting = Lines(ReadAll(transcriptPath()));
        std::ofstream(go) << "";
    });
    // This call blocks inside the wait until the helper thread creates the file.
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Cancel);
    stepIn.join();
    // The snapshot has six lines: three for the first box, then the second box's header at index
    // 3, its text, and the wait line at index 5. The missing answer line proves the box was held.
    ASSERT_EQ(seenWhileWaiting.size(), 6u);
    EXPECT_EQ(seenWhileWaiting[3].rfind("message-box ", 0), 0u);
    EXPECT_EQ(seenWhileWaiting[5], "wait-for: " + go.string());
    EXPECT_EQ(transcript().back(), "answer: cancel");
}

TEST_F(ScriptViewTest, WaitForGivesUpAfterItsTimeOut) {
    ui::ScriptViewOptions options;
    // A 50 ms limit makes the wait on a file that never appears end quickly.
    options.waitTimeout = std::chrono::milliseconds(50);
    ui::ScriptView view = MakeView("wait-for " + (folder() / "never").string() + "\nanswer retry\n", options);
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Retry);
    const std::vector<std::string> lines = transcript();
    // Five lines: header, text, the wait line, the timeout at index 3, and finally the answer
    // retry, which the wait came before.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "wait-for: timed out, going on");
}


// ---- the frame run ----

TEST_F(ScriptViewTest, FrameRunPerformsPressesAndMenuChoicesUntilTheLogicEndsIt) {
    ui::ScriptView view = MakeView("press next\nsystem-command 16\npress back\npress exit\nanswer no\n"
                                   "answer ok\npress exit\nanswer yes\npress next\n");
    RecordingFrame frame(view);
    EXPECT_EQ(view.RunFrame(frame), 2);
    EXPECT_EQ(frame.received,
              (std::vector<std::string>{"command 1", "system 16", "command 3", "command 2", "command 2"}));
    const std::vector<std::string> lines = transcript();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "script-error line 6: answer without a message box"), lines.end());
    EXPECT_EQ(lines.back(), "frame-end: 2");
}

TEST_F(ScriptViewTest, AFrameLeftOpenByTheScriptIsClosedAndNeverHangs) {
    {
        // Once the script runs out, the view sends command 2 itself. The confirmation has no
        // answer, and No is preselected, so the frame stays open and the run still returns 2. The
        // last transcript line is "frame-end: 2", and the script-end line sits just before it.
        ui::ScriptView view = MakeView("press next\n");
        RecordingFrame frame(view);
        // The close request's confirmation has no answer: No is preselected,
        // so the frame stays open and the run ends by itself.
        EXPECT_EQ(view.RunFrame(frame), 2);
        EXPECT_EQ(frame.received, (std::vector<std::string>{"command 1", "command 2"}));
        const std::vector<std::string> lines = transcript();
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 2], "script-end: the frame stayed open");
    }
    {
        // An answer while no box is open is out of place: reported, used up.
        ui::ScriptView view = MakeView("answer yes\n");
        // The out-of-place answer is reported as the second transcript line. The run then closes
        // itself exactly as in the block above.
        RecordingFrame frame(view);
        EXPECT_EQ(view.RunFrame(frame), 2);
        EXPECT_EQ(transcript().back(), "frame-end: 2");
        EXPECT_EQ(transcript()[1], "script-error line 1: answer without a message box");
    }
}

// Long work inside a handler pumps messages; the script's next actions wait
// until the handler has returned, so they are not spent while it runs.
TEST_F(ScriptViewTest, PumpingMessagesPerformsNoScriptAction) {
    // Command 2 shows no box here. The first "command 1" pumps messages three times. The expected
    // order puts the second "command 1" after "installation ends", so the pumps performed no
    // script action. The installed flag makes only that first press pump.
    ui::ScriptView view = MakeView("press next\npress next\nsystem-command 16\n");
    RecordingFrame frame(view, false);
    bool installed = false;
    frame.onCommand = [&](int command) {
        if (command != 1 || installed) return;
        installed = true;
        frame.received.push_back("installation begins");
        for (int i = 0; i < 3; ++i) view.PumpMessages();
        frame.received.push_back("installation ends");
    };
    view.RunFrame(frame);
    EXPECT_EQ(frame.received, (std::vector<std::string>{"command 1", "installation begins", "installation ends",
                                                        "command 1", "system 16", "command 2"}));
}

// The user's actions on the controls of pages 0 to 3, built from their
// layouts and prepared as a page logic would: a list of three languages on
// page 0, the quick option set on page 1, the menu box ticked on page 3.
class ControlActionsTest : public ScriptViewTest {
protected:
    // The presets drive the expected results. The first click on page3.1011 unchecks it. Clicking
    // page1.1019 clears the preset page1.1018. Typing "C:\Apps" into page2.1007 leaves its text
    // unchanged. The list holds three items, so item 3 does not exist.
    static void Prepare(ui::ScriptView& view) {
        for (int page = 0; page <= 3; ++page) view.CreatePage(page, ui::PageDialog(page));
        view.SetListItems({0, 1023}, {{L"Fran\u00e7ais", 0}, {L"English", 1}, {L"Deutsch", 2}});
        view.SetChecked({1, 1018}, true);
        view.SetChecked({3, 1011}, true);
        view.SetControlText({2, 1007}, L"C:\\Apps");
    }

    // What the frame run wrote between its start and the script's end.
    std::vector<std::string> runLines() const {
        // Falls back to the whole transcript when either marker is missing or they are in the
        // wrong order, so a failing case still shows everything.
        const std::vector<std::string> lines = transcript();
        auto begin = std::find(lines.begin(), lines.end(), "frame");
        auto end = std::find(lines.begin(), lines.end(), "script-end: closing the frame");
        if (begin == lines.end() || end == lines.end() || end < begin) return lines;
        return {begin + 1, end};
    }
};

TEST_F(ControlActionsTest, EachActionChangesTheControlWritesItAndReportsItsEvent) {
    struct Case {
        const char* what;
        std::string script;
        std::function<void(ui::ScriptView&)> before;  // after Prepare
        std::vector<std::string> events;
        std::vector<std::string> lines;
    };
    // Events are what the frame received, and lines are what the run wrote. A state line appears
    // only when the control's state actually changes. A repeated option click or a repeated select
    // therefore reports its event but writes no second state line.
    const std::vector<Case> cases{
        {"a check box toggles on each click", "click page3.1011\nclick page3.1011\n", nullptr,
         {"page3.1011 clicked", "page3.1011 clicked"},
         {"click: page3.1011", "check page3.1011: 0", "click: page3.1011", "check page3.1011: 1"}},
        {"an option button is set and clears the others of its page; set again, it stays",
         "click page1.1019\nclick page1.1019\n", nullptr, {"page1.1019 clicked", "page1.1019 clicked"},
         {"click: page1.1019", "check page1.1019: 1", "check page1.1018: 0", "click: page1.1019"}},
        {"a push button only reports the click", "click page2.1006\n", nullptr, {"page2.1006 clicked"},
         {"click: page2.1006"}},
        {"a frame button reports its command", "click frame.3\n", nullptr, {"command 3"}, {"click: frame.3"}},
        {"select chooses an item", "select page0.1023 2\n", nullptr, {"page0.1023 selection-changed"},
         {"select: page0.1023 2", "select page0.1023: 2"}},
        {"choosing the selected item again is still the user's choice",
         "select page0.1023 1\nselect page0.1023 1\n", nullptr,
         {"page0.1023 selection-changed", "page0.1023 selection-changed"},
         {"select: page0.1023 1", "select page0.1023: 1", "select: page0.1023 1"}},
        {"an item the list does not have", "select page0.1023 3\n", nullptr, {},
         {"script-error line 1: page0.1023 has no item 3"}},
        {"a control that is no list has no items", "select page0.1022 0\n", nullptr, {},
         {"script-error line 1: page0.1022 has no item 0"}},
        {"type sets the text", "type page2.1007 D:\\Gr\xC3\xBC\xC3\x9F" "e\n", nullptr, {"page2.1007 text-changed"},
         {"type: page2.1007 D:\\Gr\xC3\xBC\xC3\x9F" "e", "text page2.1007: D:\\Gr\xC3\xBC\xC3\x9F" "e"}},
        {"typing nothing empties the field", "type page2.1007\n", nullptr, {"page2.1007 text-changed"},
         {"type: page2.1007", "text page2.1007: "}},
        {"typing the text it has changes nothing but is reported", "type page2.1007 C:\\Apps\n", nullptr,
         {"page2.1007 text-changed"}, {"type: page2.1007 C:\\Apps"}},
        {"a disabled control takes no action",
         "click page3.1011\ntype page2.1007 x\nselect page0.1023 0\nclick frame.1\n",
         [](ui::ScriptView& view) {
             // The four calls disable the controls the script then tries to use. page2's whole
             // window is disabled, so its field page2.1007 refuses typing too.
             view.EnableControl({3, 1011}, false);
             view.EnableControl({2, ui::kWholeWindow}, false);
             view.EnableControl({0, 1023}, false);
             view.EnableControl({ui::kFrameWindow, 1}, false);
         },
         {},
         {"script-error line 1: page3.1011 is disabled", "script-error line 2: page2.1007 is disabled",
          "script-error line 3: page0.1023 is disabled", "script-error line 4: frame.1 is disabled"}},
        {"a page that was not created has no controls", "click page4.1014\ntype page5.1 x\n", nullptr, {},
         {"script-error line 1: there is no page 4", "script-error line 2: there is no page 5"}},
        {"a control its layout does not list does not exist",
         "click page1.1099\nselect page0.1024 0\ntype page2.1010 x\nclick frame.9\n", nullptr, {},
         {"script-error line 1: there is no control page1.1099", "script-error line 2: there is no control page0.1024",
          "script-error line 3: there is no control page2.1010", "script-error line 4: there is no control frame.9"}},
        {"the layout decides what is enabled", "click page0.1020\n", nullptr, {},
         {"script-error line 1: page0.1020 is disabled"}},
        {"only buttons take clicks", "click page1.1003\nclick page1.1021\nclick frame.1005\n", nullptr, {},
         {"script-error line 1: page1.1003 cannot be clicked", "script-error line 2: page1.1021 cannot be clicked",
          "script-error line 3: frame.1005 cannot be clicked"}},
        {"only edit fields take typing", "type page2.1006 x\n", nullptr, {},
         {"script-error line 1: page2.1006 is not an edit field"}},
        {"a read-only field refuses typing, by its layout or made so", "type page3.1007 x\ntype page2.1007 x\n",
         [](ui::ScriptView& view) { view.SetReadOnly({2, 1007}, true); }, {},
         {"script-error line 1: page3.1007 is read-only", "script-error line 2: page2.1007 is read-only"}},
        {"typing stops at the field's limit", "type page2.1007 C:\\Program Files\n",
         [](ui::ScriptView& view) { view.SetTextLimit({2, 1007}, 5); }, {"page2.1007 text-changed"},
         {"type: page2.1007 C:\\Program Files", "text page2.1007: C:\\Pr"}},
        {"a hidden control takes no action", "click page3.1011\n",
         [](ui::ScriptView& view) { view.ShowControl({3, 1011}, false); }, {},
         {"script-error line 1: page3.1011 is hidden"}},
        {"a chooser action without an open chooser", "chooser ok\nchooser select C:\\\n", nullptr, {},
         {"script-error line 1: chooser action without an open folder-browse dialog",
          "script-error line 2: chooser action without an open folder-browse dialog"}},
    };
    // Each case gets a new view, its presets and its optional extra setup. The frame is not
    // closable, so the closing command 2 shows no confirmation box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ScriptView view = MakeView(c.script);
        Prepare(view);
        if (c.before) c.before(view);
        RecordingFrame frame(view, false);
        view.RunFrame(frame);
        std::vector<std::string> events = frame.received;
        ASSERT_FALSE(events.empty());
        // Every run ends with the view's own command 2. It is removed before the remaining events
        // are compared.
        EXPECT_EQ(events.back(), "command 2");  // the script's end closes the frame
        events.pop_back();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(runLines(), c.lines);
    }
}

// After the run the frame's state matches the script. The preset check on page3.1011 was clicked
// off, page1.1019 replaced page1.1018, item 2 is selected and the field holds the typed path.
TEST_F(ControlActionsTest, TheLogicReadsBackWhatTheUserDid) {
    ui::ScriptView view = MakeView("click page3.1011\nclick page1.1019\nselect page0.1023 2\ntype page2.1007 D:\\Tools\n");
    Prepare(view);
    RecordingFrame frame(view, false);
    view.RunFrame(frame);
    EXPECT_FALSE(view.IsChecked({3, 1011}));
    EXPECT_FALSE(view.IsChecked({1, 1018}));
    EXPECT_TRUE(view.IsChecked({1, 1019}));
    EXPECT_EQ(view.SelectedItem({0, 1023}), 2);
    EXPECT_EQ(view.ControlText({2, 1007}), L"D:\\Tools");
}

// An action on a control while a box waits is not an answer: the box is
// closed, and the action is performed once the frame asks for one.
TEST_F(ControlActionsTest, AnActionMetByAMessageBoxWaitsForTheFrame) {
    // The box gets Cancel, as if closed, and the click stays at the front of the script. RunFrame
    // performs it first, then sends the closing command 2.
    ui::ScriptView view = MakeView("click page3.1011\n");
    Prepare(view);
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::OkCancel)), MessageResult::Cancel);
    RecordingFrame frame(view, false);
    view.RunFrame(frame);
    EXPECT_EQ(frame.received, (std::vector<std::string>{"page3.1011 clicked", "command 2"}));
}

// No script runs here, so every transcript line comes from a setter. A setter that leaves the
// state unchanged writes nothing: the second SetChecked(true), the second SelectItem(1) and the
// second SetProgress(100).
TEST_F(ScriptViewTest, ControlStateReadsBackWhatWasSetAndIsWrittenOnlyWhenItChanges) {
    ui::ScriptView view = MakeView("");
    const ui::ControlRef box{3, 1011};
    const ui::ControlRef list{0, 1023};
    const ui::ControlRef bar{4, 1014};
    const ui::ControlRef edit{2, 1007};
    // Pages 0, 2, 3 and 4 are built from their layouts. CreatePage must succeed for each one
    // before its controls are used.
    for (int page : {0, 2, 3, 4}) ASSERT_TRUE(view.CreatePage(page, ui::PageDialog(page)));

    // As the layouts make them: empty, unchecked, nothing selected, no progress.
    EXPECT_EQ(view.ControlText(edit), L"");
    EXPECT_FALSE(view.IsChecked(box));
    EXPECT_EQ(view.SelectedItem(list), -1);
    EXPECT_EQ(view.Progress(bar), 0);

    view.SetControlText(edit, L"C:\\Program Files\r\nsecond line");
    EXPECT_EQ(view.ControlText(edit), L"C:\\Program Files\r\nsecond line");

    view.SetChecked(box, true);
    view.SetChecked(box, true);
    EXPECT_TRUE(view.IsChecked(box));
    view.SetChecked(box, false);
    EXPECT_FALSE(view.IsChecked(box));

    // A negative image prints as image=none, so -7 and -1 count as the same item. Setting the list
    // writes its size, then one line per item, and leaves nothing selected.
    view.SetListItems(list, {{L"Fran\u00e7ais", 0}, {L"English", -7}});
    EXPECT_EQ(view.SelectedItem(list), -1);
    view.SelectItem(list, 1);
    EXPECT_EQ(view.SelectedItem(list), 1);
    view.SelectItem(list, 1);
    // An index past the two items clears the selection, and the transcript writes it as "none".
    view.SelectItem(list, 2);  // no such item: nothing selected
    EXPECT_EQ(view.SelectedItem(list), -1);
    view.SelectItem(list, 0);
    // The same items again: unchanged, but the selection is gone.
    view.SetListItems(list, {{L"Fran\u00e7ais", 0}, {L"English", -1}});
    EXPECT_EQ(view.SelectedItem(list), -1);

    view.SetProgress(bar, 40);
    EXPECT_EQ(view.Progress(bar), 40);
    // Progress is clamped to 0..100, so 250 reads back as 100 and -3 as 0.
    view.SetProgress(bar, 250);
    EXPECT_EQ(view.Progress(bar), 100);
    view.SetProgress(bar, 100);
    view.SetProgress(bar, -3);
    EXPECT_EQ(view.Progress(bar), 0);

    const std::vector<std::string> expected{
        "text page2.1007: C:\\Program Files",
        "  second line",
        "check page3.1011: 1",
        "check page3.1011: 0",
        "items page0.1023: 2",
        "item page0.1023 0 image=0: Fran\xC3\xA7" "ais",
        "item page0.1023 1 image=none: English",
        "select page0.1023: 1",
        "select page0.1023: none",
        "select page0.1023: 0",
        "select page0.1023: none",
        "progress page4.1014: 40",
        "progress page4.1014: 100",
        "progress page4.1014: 0",
    };
    // Skips everything up to the creation of page 4, the last page made in the loop above, leaving
    // only the setter lines.
    EXPECT_EQ(transcriptAfter("page-created: 4 layout=135"), expected);
}

// Frame changes follow the same rule as control changes. The repeated text and the second disable
// write nothing, and enabling an already enabled button writes nothing either.
TEST_F(ScriptViewTest, FrameChangesAreWrittenOnlyWhenSomethingChanges) {
    ui::ScriptView view = MakeView("");
    view.SetCaption(L"Installer \u2013 Carpentix 7.10p");
    view.CreatePage(0, 132);
    view.SetControlText({ui::kFrameWindow, 1}, L"Next");
    view.SetControlText({ui::kFrameWindow, 1}, L"Next");
    view.EnableControl({ui::kFrameWindow, 1}, true);  // enabled already
    view.EnableControl({ui::kFrameWindow, 1}, false);
    view.EnableControl({ui::kFrameWindow, 1}, false);
    view.MoveControl({0, ui::kWholeWindow}, {64, 0, 410, 182});
    view.ShowPage(0, true);
    // Button 1 is written by its script name, "next".
    view.SetDefaultButton(1);
    view.AppendSystemMenuSeparator();
    view.SetSystemMenuEntry(16, L"&About 'Installer'...");
    // The transcript writes this id in decimal, 0xF030 being 61488.
    view.DeleteSystemMenuEntry(0xF030);
    view.EnableSystemMenuEntry(16, false);

    // frame.3 was never touched and reads as enabled.
    EXPECT_FALSE(view.IsControlEnabled({ui::kFrameWindow, 1}));
    EXPECT_TRUE(view.IsControlEnabled({ui::kFrameWindow, 3}));
    EXPECT_EQ(view.ControlRect({0, ui::kWholeWindow}), (ui::Rect{64, 0, 410, 182}));
    // page0.1005 was never moved and gives no rectangle.
    EXPECT_EQ(view.ControlRect({0, 1005}), std::nullopt);
    const std::vector<std::string> expected{
        "caption: Installer – Carpentix 7.10p",
        "page-created: 0 layout=132",
        "text frame.1: Next",
        "disable frame.1",
        "move page0: 64,0,410,182",
        "page-shown: 0",
        "default-button: next",
        "system-menu separator",
        "system-menu set 16: &About 'Installer'...",
        "system-menu delete 61488",
        "system-menu disable 16",
    };
    EXPECT_EQ(transcript(), expected);
}

// ---- choosing the view ----

class ViewFactoryTest : public ScriptViewTest {
protected:
    // Saves and unsets every variable that steers the choice of view, so the host's environment
    // cannot sway the tests. TearDown unsets them again and puts back the saved values.
    void SetUp() override {
        ScriptViewTest::SetUp();
        for (const char* name : kVariables) {
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
            testing_support::UnsetEnvironment(name);
        }
    }
    void TearDown() override {
        for (const char* name : kVariables) testing_support::UnsetEnvironment(name);
        for (const auto& [name, value] : saved_) testing_support::SetEnvironment(name, value);
        ScriptViewTest::TearDown();
    }

    // Variables read when a view is chosen: the script, transcript and view choice, plus the
    // display hints for the windowed view.
    static constexpr const char* kVariables[] = {"INSTALLER_SCRIPT", "INSTALLER_TRANSCRIPT", "INSTALLER_VIEW",
                                                 "DISPLAY",          "WAYLAND_DISPLAY",      "QT_QPA_PLATFORM"};

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(ViewFactoryTest, AScriptInTheEnvironmentChoosesTheScriptView) {
    const fs::path script = folder() / "script.txt";
    std::ofstream(script) << "answer retry\n";
    testing_support::SetEnvironment("INSTALLER_SCRIPT", script.string());
    testing_support::SetEnvironment("INSTALLER_TRANSCRIPT", transcriptPath().string());
    testing_support::SetEnvironment("DISPLAY", ":0");
    bool windowedAsked = false;
    // When platform::EnvironmentFilesNeedTrust() is true, CreateView throws
    // ui::script::RefusedFile for a script in this folder and creates no transcript.
    if (platform::EnvironmentFilesNeedTrust()) {
        // The test's folder is its user's to change: the elevated run
        // neither reads a script there nor writes a transcript.
        EXPECT_THROW(ui::CreateView([] { return std::unique_ptr<ui::Screen>(); }), ui::script::RefusedFile);
        EXPECT_FALSE(fs::exists(transcriptPath()));
        return;
    }
    // The lambda makes the windowed view. It must never run when a script is set, and
    // windowedAsked records whether it did.
    std::unique_ptr<ui::Screen> view = ui::CreateView([&] {
        windowedAsked = true;
        return std::unique_ptr<ui::Screen>();
    });
    ASSERT_NE(dynamic_cast<ui::ScriptView*>(view.get()), nullptr);
    EXPECT_FALSE(windowedAsked);
    EXPECT_EQ(view->ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Retry);
    // The transcript's third line is the answer to the first box, so the script file was read.
    EXPECT_EQ(transcript()[2], "answer: retry");
}

// The windowed view where there is a display, also for a script that is to
// be performed on the windows; without a display nor a terminal, none.
TEST_F(ViewFactoryTest, TheWindowedViewNeedsADisplayAndTheTerminalATerminal) {
    const fs::path script = folder() / "script.txt";
    std::ofstream(script) << "press next\n";
    const std::string scriptPath = script.string();
    struct Case {
        std::vector<std::pair<const char*, const char*>> environment;
        bool windowed;
    };
    // Any one of the three display variables selects the windowed view. It does so even together
    // with a script when INSTALLER_VIEW is "windows". With no variable set, the result depends on
    // the desktop and the terminal.
    const std::vector<Case> cases{
        {{{"DISPLAY", ":0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}, {"INSTALLER_VIEW", "windows"}, {"INSTALLER_SCRIPT", scriptPath.c_str()}}, true},
        {{}, false},
    };
    platform::DWORD mode = 0;
    // Whether standard input is a console. Only without one is the no-display case expected to get
    // no view at all.
    const bool onATerminal = platform::GetConsoleMode(platform::GetStdHandle(platform::STD_INPUT_HANDLE), &mode);
    for (const Case& c : cases) {
        // Clears all the steering variables before each case, so no case inherits another's
        // settings.
        for (const char* name : kVariables) testing_support::UnsetEnvironment(name);
        for (const auto& [name, value] : c.environment) testing_support::SetEnvironment(name, value);
        ui::ScriptView* made = nullptr;
        std::unique_ptr<ui::Screen> view = ui::CreateView([&] {
            auto windowed = std::make_unique<ui::ScriptView>(ui::script::Script{}, transcriptPath());
            made = windowed.get();
            return std::unique_ptr<ui::Screen>(std::move(windowed));
        });
        // Windows has its desktop whatever the environment says.
        if (c.windowed || platform::HasDesktop()) {
            EXPECT_EQ(view.get(), made);
            EXPECT_NE(made, nullptr);
        } else if (!onATerminal) {
            EXPECT_EQ(view, nullptr);
        }
    }
}

}  // namespace
