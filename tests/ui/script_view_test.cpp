// The script view: its script, the answers it gives, its waits, the frame run
// it drives, and the transcript a test reads back.

#include "ui/script/script_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "app/install_state.h"
#include "tests/support/machine_fixture.h"
#include "ui/view_factory.h"

namespace {

namespace fs = std::filesystem;
using app::MessageButtons;
using app::MessageIcon;
using app::MessageResult;
using ui::script::Action;
using ui::script::ActionKind;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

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

TEST(ScriptParse, AMissingScriptFileIsAProblemNotAFailure) {
    const ui::script::Script script = ui::script::ReadScript("/nonexistent/carpentix/script.txt");
    EXPECT_TRUE(script.actions.empty());
    ASSERT_EQ(script.problems.size(), 1u);
    EXPECT_EQ(script.problems[0].line, 0);
}

// ---- the view ----

class ScriptViewTest : public testing_support::MachineTest {
protected:
    fs::path folder() const { return machineDirectory().parent_path(); }
    fs::path transcriptPath() const { return folder() / "transcript.txt"; }

    ui::ScriptView MakeView(std::string_view scriptText, ui::ScriptViewOptions options = {}) {
        return ui::ScriptView(ui::script::ParseScript(scriptText), transcriptPath(), options);
    }
    std::vector<std::string> transcript() const { return Lines(ReadAll(transcriptPath())); }
};

TEST_F(ScriptViewTest, AnswersAreTakenInOrderOnePerMessageBox) {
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

TEST_F(ScriptViewTest, ProblemsOfTheScriptOpenTheTranscript) {
    ui::ScriptView view = MakeView("answer ok\nfly away\n");
    EXPECT_EQ(transcript(), std::vector<std::string>{"script-error line 2: unknown action \"fly away\""});
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::Ok)), MessageResult::Ok);
}

TEST_F(ScriptViewTest, TranscriptShowsTheBoxWithItsTextInUtf8AndLineBreaksIndented) {
    ui::ScriptView view = MakeView("answer yes\n");
    app::MessageBoxRequest request;
    request.text = L"Installation is not complete.\r\n\r\nDo you still confirm exit Installation ?";
    request.caption = L"Installer \u2013 Carpentix 7.10p";
    request.icon = MessageIcon::Question;
    request.buttons = MessageButtons::YesNo;
    request.defaultButton = 1;
    request.owner = app::MessageOwner::MainWindow;
    view.ShowMessageBox(request);

    app::MessageBoxRequest bare;
    bare.text = L"Gr\u00fc\u00dfe \u05e9\u05dc\u05d5\u05dd\nCette version";
    bare.icon = MessageIcon::Error;
    bare.rightToLeftReading = true;
    bare.taskModal = true;
    bare.setForeground = true;
    view.ShowMessageBox(bare);

    app::MessageBoxRequest quoted;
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
    const fs::path go = folder() / "go now";
    ui::ScriptView view = MakeView("answer retry\nwait-for " + go.string() + "\nanswer cancel\n");
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Retry);

    // A test steps in while the second box is shown: it sees the wait in the
    // transcript, finds the box still unanswered, and lets the run go on.
    std::vector<std::string> seenWhileWaiting;
    std::thread stepIn([&] {
        while (ReadAll(transcriptPath()).find("wait-for: ") == std::string::npos) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        seenWhileWaiting = Lines(ReadAll(transcriptPath()));
        std::ofstream(go) << "";
    });
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Cancel);
    stepIn.join();
    ASSERT_EQ(seenWhileWaiting.size(), 6u);
    EXPECT_EQ(seenWhileWaiting[3].rfind("message-box ", 0), 0u);
    EXPECT_EQ(seenWhileWaiting[5], "wait-for: " + go.string());
    EXPECT_EQ(transcript().back(), "answer: cancel");
}

TEST_F(ScriptViewTest, WaitForGivesUpAfterItsTimeOut) {
    ui::ScriptViewOptions options;
    options.waitTimeout = std::chrono::milliseconds(50);
    ui::ScriptView view = MakeView("wait-for " + (folder() / "never").string() + "\nanswer retry\n", options);
    EXPECT_EQ(view.ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Retry);
    const std::vector<std::string> lines = transcript();
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[3], "wait-for: timed out, going on");
}

TEST_F(ScriptViewTest, RunWizardWritesTheInstallationState) {
    ui::ScriptView view = MakeView("");
    app::InstallState state;
    state.installKind = app::Update;
    state.installFolder = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
    view.RunWizard(state);
    std::vector<std::string> expected{"wizard"};
    for (const auto& [name, value] : app::DescribeInstallState(state)) expected.push_back(name + ": " + value);
    EXPECT_EQ(transcript(), expected);
    EXPECT_EQ(transcript()[1], "installKind: 2");
}

// ---- the frame run ----

// A stand-in for the wizard logic: records what it receives; Exit asks for
// confirmation and ends the run on Yes, as the frame does before an install.
class RecordingFrame : public ui::FrameEvents {
public:
    explicit RecordingFrame(ui::View& view, bool closable = true) : view_(view), closable_(closable) {}
    void OnCommand(int command) override {
        received.push_back("command " + std::to_string(command));
        if (command != 2 || !closable_) return;
        app::MessageBoxRequest confirm;
        confirm.text = L"Installation is not complete.";
        confirm.icon = MessageIcon::Question;
        confirm.buttons = MessageButtons::YesNo;
        confirm.defaultButton = 1;
        if (view_.ShowMessageBox(confirm) == MessageResult::Yes) view_.EndFrame(2);
    }
    void OnSystemCommand(int command) override { received.push_back("system " + std::to_string(command)); }
    std::vector<std::string> received;

private:
    ui::View& view_;
    bool closable_;
};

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
        RecordingFrame frame(view);
        EXPECT_EQ(view.RunFrame(frame), 2);
        EXPECT_EQ(transcript().back(), "frame-end: 2");
        EXPECT_EQ(transcript()[1], "script-error line 1: answer without a message box");
    }
}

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
    view.SetDefaultButton(1);
    view.AppendSystemMenuSeparator();
    view.SetSystemMenuEntry(16, L"&About 'Installer'...");
    view.DeleteSystemMenuEntry(0xF030);
    view.EnableSystemMenuEntry(16, false);

    EXPECT_FALSE(view.IsControlEnabled({ui::kFrameWindow, 1}));
    EXPECT_TRUE(view.IsControlEnabled({ui::kFrameWindow, 3}));
    EXPECT_EQ(view.ControlRect({0, ui::kWholeWindow}), (ui::Rect{64, 0, 410, 182}));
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
    void TearDown() override {
        ::unsetenv("INSTALLER_SCRIPT");
        ::unsetenv("INSTALLER_TRANSCRIPT");
        ScriptViewTest::TearDown();
    }
};

TEST_F(ViewFactoryTest, AScriptInTheEnvironmentChoosesTheScriptView) {
    const fs::path script = folder() / "script.txt";
    std::ofstream(script) << "answer retry\n";
    ::setenv("INSTALLER_SCRIPT", script.c_str(), 1);
    ::setenv("INSTALLER_TRANSCRIPT", transcriptPath().c_str(), 1);
    bool windowedAsked = false;
    std::unique_ptr<ui::View> view = ui::CreateView([&] {
        windowedAsked = true;
        return std::unique_ptr<ui::View>();
    });
    ASSERT_NE(dynamic_cast<ui::ScriptView*>(view.get()), nullptr);
    EXPECT_FALSE(windowedAsked);
    EXPECT_EQ(view->ShowMessageBox(Box(MessageButtons::RetryCancel)), MessageResult::Retry);
    EXPECT_EQ(transcript()[2], "answer: retry");
}

TEST_F(ViewFactoryTest, WithoutAScriptTheWindowedViewIsMade) {
    ::unsetenv("INSTALLER_SCRIPT");
    ui::ScriptView* made = nullptr;
    std::unique_ptr<ui::View> view = ui::CreateView([&] {
        auto windowed = std::make_unique<ui::ScriptView>(ui::script::Script{}, transcriptPath());
        made = windowed.get();
        return std::unique_ptr<ui::View>(std::move(windowed));
    });
    EXPECT_EQ(view.get(), made);
    EXPECT_NE(made, nullptr);
}

}  // namespace
