// The script view's modal dialogs: the folder-browse dialog driven by the
// chooser actions, over the machine's folders, and the About box.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/ui/script_view_fixture.h"

namespace {

namespace fs = std::filesystem;
using script_view_test::RecordingFrame;
using script_view_test::ScriptViewTest;

// The initial folder the cases select on opening, and the one folder the chooser without edit box
// keeps OK disabled for; SetUp creates it so it exists on the machine.
const std::wstring kProgramFiles = L"C:\\Program Files (x86)";
// The root given in the rooted case; kProgramFiles lies outside that tree, so the initial
// selection falls outside it.
const std::wstring kPrograms = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";

// A stand-in for the chooser's logic: selects its initial folder when the
// dialog opens, proposes each selected folder with "Carpentix 7" under it
// (or, without edit box, allows OK for any file-system folder but the
// program files folder), and accepts unresolved text from its n-th try on,
// warning before.
class FakeChooser : public ui::FolderBrowseEvents {
public:
    // The boxes are held by reference and must outlive the chooser; the tests pass the view
    // itself, so the warning goes into the same transcript as the dialog's lines.
    explicit FakeChooser(app::MessageBoxes& boxes) : boxes_(boxes) {}
    std::wstring initial;
    bool editBox = true;
    // Tries count from 1, e.g. acceptFrom 2 refuses the first unresolved text with a warning and
    // accepts the second.
    int acceptFrom = 1;  // 0: never
    // Each event the dialog sent, in order, so a test can check both which events came and in
    // which order.
    std::vector<std::string> heard;

    // With an empty initial folder nothing is selected on opening, so no selection event follows
    // "opened".
    void OnOpened(ui::FolderBrowseDialog& dialog) override {
        heard.push_back("opened");
        if (!initial.empty()) dialog.SelectFolder(initial);
    }
    void OnSelectionChanged(ui::FolderBrowseDialog& dialog, const std::wstring& folder,
                            bool isFileSystemFolder) override {
        heard.push_back("selected " + platform::WideToUtf8(folder));
        // Each selection replaces the edit text with the proposal, which the transcript shows as a
        // "chooser-text:" line right after the "chooser-selection:" line.
        if (editBox) dialog.SetEditText(folder + L"\\Carpentix 7");
        else dialog.EnableOk(isFileSystemFolder && folder != kProgramFiles);
    }
    bool OnUnresolvedText(ui::FolderBrowseDialog& /*dialog*/, const std::wstring& text) override {
        heard.push_back("unresolved " + platform::WideToUtf8(text));
        // The increment only runs when acceptFrom is nonzero, so with 0 every text is refused and
        // tries_ never counts.
        if (acceptFrom != 0 && ++tries_ >= acceptFrom) return true;
        app::MessageBoxRequest warning;
        warning.text = L"The specified path is invalid.";
        warning.icon = app::MessageIcon::Warning;
        // The dialog stays open under this box; the script's next "answer" line closes it, and the
        // transcript shows kWarningBox and kWarningText before the answer.
        boxes_.ShowMessageBox(warning);
        // Refusing keeps the folder dialog open, so the script can type or select again.
        return false;
    }

private:
    app::MessageBoxes& boxes_;
    int tries_ = 0;
};

// How the view writes the warning: no owner, no caption, OK as the only button, and button 0 as
// the default.
const std::string kWarningBox = "message-box icon=warning buttons=ok default=0 owner=none caption=none";
const std::string kWarningText = "text: The specified path is invalid.";

class ChooserTest : public ScriptViewTest {
protected:
    void SetUp() override {
        ScriptViewTest::SetUp();
        // C:\Data comes into being as the parent of C:\Data\Inner; C:\Nowhere and D:\Apps are left
        // absent, so those paths count as unresolved or missing from the tree.
        for (const std::wstring& folder : {kProgramFiles, kPrograms, std::wstring(L"C:\\Data\\Inner")}) {
            fs::create_directories(host(folder));
        }
    }
};

TEST_F(ChooserTest, TheScriptDrivesTheDialogAndTheTranscriptShowsIt) {
    struct Case {
        const char* what;
        std::string script;
        std::optional<std::wstring> root;
        bool editBox;
        int acceptFrom;
        ui::FolderBrowseResult result;
        std::vector<std::string> heard;  // after "opened" and the initial selection
        std::vector<std::string> lines;  // after the initial proposal
    };
    // What the edit box shows after the initial selection of kProgramFiles, when the tree has no
    // root and the dialog has an edit box.
    const std::string proposal = "chooser-text: C:\\Program Files (x86)\\Carpentix 7";
    // When the logic accepts unresolved text, the result is the tree's selected folder, not the
    // text: in the refused-text case the first OK sends the proposal, try 1 of 2 is refused and
    // warned, then typed D:\Apps is try 2 and accepted, ending on C:\Program Files (x86).
    const std::vector<Case> cases{
        {"OK on a typed existing folder returns it", "chooser type C:\\Data\nchooser ok\n", std::nullopt, true, 1,
         L"C:\\Data", {}, {"chooser type: C:\\Data", "chooser ok", "chooser-end: C:\\Data"}},
        {"a bare drive names its root", "chooser type C:\nchooser ok\n", std::nullopt, true, 1, L"C:\\", {},
         {"chooser type: C:", "chooser ok", "chooser-end: C:\\"}},
        {"the user's selection is proposed, and OK on a folder to be made asks the logic",
         "chooser select c:\\data\\inner\nchooser ok\n", std::nullopt, true, 1, L"c:\\data\\inner",
         {"selected c:\\data\\inner", "unresolved c:\\data\\inner\\Carpentix 7"},
         {"chooser select: c:\\data\\inner", "chooser-selection: c:\\data\\inner",
          "chooser-text: c:\\data\\inner\\Carpentix 7", "chooser ok", "chooser-end: c:\\data\\inner"}},
        {"refused text keeps the dialog open for correction; its warning takes the answer",
         "chooser ok\nanswer ok\nchooser type D:\\Apps\nchooser ok\n", std::nullopt, true, 2, kProgramFiles,
         {"unresolved C:\\Program Files (x86)\\Carpentix 7", "unresolved D:\\Apps"},
         {"chooser ok", kWarningBox, kWarningText, "answer: ok", "chooser type: D:\\Apps", "chooser ok",
          "chooser-end: C:\\Program Files (x86)"}},
        {"cancel", "chooser cancel\n", std::nullopt, true, 1, std::nullopt, {},
         {"chooser cancel", "chooser-end: cancelled"}},
        {"no chooser action next: cancelled", "press next\n", std::nullopt, true, 1, std::nullopt, {},
         {"chooser-end: cancelled (no scripted action)"}},
        {"without edit box: OK as the logic allows it, on the selected folder",
         "chooser ok\nchooser select C:\\Nowhere\nchooser type x\nchooser select C:\\Data\nchooser ok\n",
         std::nullopt, false, 1, L"C:\\Data", {"selected C:\\Data"},
         {"script-error line 1: the chooser's OK button is disabled",
          "script-error line 2: the chooser's tree has no folder C:\\Nowhere",
          "script-error line 3: the chooser has no edit box", "chooser select: C:\\Data",
          "chooser-selection: C:\\Data", "chooser-ok: enabled", "chooser ok", "chooser-end: C:\\Data"}},
        {"rooted: a folder outside the tree is neither selected nor taken as typed",
         "chooser select C:\\Data\nchooser type C:\\Data\nchooser ok\n", kPrograms, true, 0, std::nullopt,
         {"unresolved C:\\Data"},
         {"script-error line 1: the chooser's tree has no folder C:\\Data", "chooser type: C:\\Data", "chooser ok",
          kWarningBox, kWarningText, "answer: ok (no scripted answer)",
          "chooser-end: cancelled (no scripted action)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ScriptView view = MakeView(c.script);
        // A fresh view and chooser for each case, so the transcript and the chooser's tries start
        // over.
        FakeChooser chooser(view);
        chooser.initial = kProgramFiles;
        chooser.editBox = c.editBox;
        chooser.acceptFrom = c.acceptFrom;
        // The title, the optional tree root, and whether the dialog has an edit box.
        const ui::FolderBrowseRequest request{L"Select 'Carpentix' Installation Folder.", c.root, c.editBox};
        EXPECT_EQ(view.BrowseForFolder(request, chooser), c.result);

        // Quoted as captions are: backslashes escaped.
        const std::string root = c.root ? " root=\"C:\\\\ProgramData\\\\Microsoft\\\\Windows\\\\Start Menu\\\\Programs\""
                                        : " root=none";
        // The dialog's opening line: root, an " edit-box" mark only when there is one, then the
        // quoted title.
        std::vector<std::string> expected{"chooser" + root + (c.editBox ? " edit-box" : "") +
                                              " title=\"Select 'Carpentix' Installation Folder.\""};
        std::vector<std::string> heard{"opened"};
        // Without a root the initial folder is in the tree, so a selection event comes and the
        // chooser proposes text or reports OK disabled; under kPrograms it is written as "(not in
        // the tree)" and no selection is heard.
        if (!c.root) {
            expected.push_back("chooser-selection: C:\\Program Files (x86)");
            expected.push_back(c.editBox ? proposal : "chooser-ok: disabled");
            heard.push_back("selected C:\\Program Files (x86)");
        } else {
            expected.push_back("chooser-selection: C:\\Program Files (x86) (not in the tree)");
        }
        // Each case lists only what follows these opening lines.
        expected.insert(expected.end(), c.lines.begin(), c.lines.end());
        heard.insert(heard.end(), c.heard.begin(), c.heard.end());
        EXPECT_EQ(transcript(), expected);
        EXPECT_EQ(chooser.heard, heard);
    }
}

// The chooser runs inside the frame's run; the actions after it are the
// frame's again.
TEST_F(ChooserTest, TheFrameGoesOnWithTheActionsAfterTheDialog) {
    // "click frame.1" reaches the frame as command 1, whose handler opens the chooser; "chooser
    // cancel" is taken by the chooser, and "press back" goes to the frame again.
    ui::ScriptView view = MakeView("click frame.1\nchooser cancel\npress back\n");
    RecordingFrame frame(view, false);
    // Its initial folder stays empty, so it selects nothing when the dialog opens.
    FakeChooser chooser(view);
    frame.onCommand = [&](int command) {
        if (command == 1) view.BrowseForFolder({L"Title", std::nullopt, true}, chooser);
    };
    view.RunFrame(frame);
    // Back arrives as command 3; command 2 comes last, once the script has no more lines.
    EXPECT_EQ(frame.received, (std::vector<std::string>{"command 1", "command 3", "command 2"}));
}

// ---- the About box ----

TEST_F(ScriptViewTest, TheAboutBoxShowsItsLayoutWithTheLogicsTextsAndClosesOnOk) {
    // Each "system-command 16" opens the About box; the first is answered ok, the second gets
    // "answer yes", which is no button of it, and "press next" then goes to the frame.
    ui::ScriptView view = MakeView("system-command 16\nanswer ok\nsystem-command 16\nanswer yes\npress next\n");
    ui::AboutBox about;
    about.caption = L"About 'Installer'";
    // Texts keyed by control id: 1 is the box's button, 1019 a text line of its layout.
    about.texts = {{1, L"OK"}, {1019, L"Carpentix 7.10p"}};
    // The frame opens the box on the About entry of its system menu.
    class Logic : public RecordingFrame {
    public:
        // Both references must outlive the logic; here the view and about live in the test's
        // scope.
        Logic(ui::ScriptView& view, const ui::AboutBox& about) : RecordingFrame(view, false), view_(view), about_(about) {}
        void OnSystemCommand(int command) override {
            // The command is recorded before the box runs, so "system 16" appears even while the
            // box is still open.
            RecordingFrame::OnSystemCommand(command);
            view_.RunAboutBox(about_);
        }

    private:
        ui::ScriptView& view_;
        const ui::AboutBox& about_;
    } logic(view, about);
    view.RunFrame(logic);
    EXPECT_EQ(logic.received, (std::vector<std::string>{"system 16", "system 16", "command 1", "command 2"}));

    const std::vector<std::string> lines = transcript();
    // The box's opening line; the lines shown for the first box run from after it up to the first
    // "answer: ok".
    const auto box = std::find(lines.begin(), lines.end(), "about-box layout=100 caption=\"About 'Installer'\"");
    ASSERT_NE(box, lines.end());
    const std::vector<std::string> shown(box + 1, std::find(box, lines.end(), "answer: ok"));
    auto has = [&](const std::string& line) { return std::find(shown.begin(), shown.end(), line) != shown.end(); };
    EXPECT_TRUE(has("about-button 1: OK"));
    // Picture 128 comes from the layout, not from about.texts.
    EXPECT_TRUE(has("about-picture: 128"));
    EXPECT_TRUE(has("about-text 1019: Carpentix 7.10p"));
    // The copyright line and the maker's contact lines, as laid out.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& line) { return line.rfind("about-text 1020: ", 0) == 0; }),
              1);
    // Text lines with no id, counted as the layout lays them out.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& line) { return line.rfind("about-text: ", 0) == 0; }),
              5);
    // The second box: "yes" is no button of it, so it is closed as the user
    // closes it.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "script-error line 4: answer yes is not a button of this message box"),
              lines.end());
    // The second box closes as OK even though the script gave an answer, because that answer named
    // no button.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "answer: ok (no scripted answer)"), lines.end());
}

// Layout 999 does not exist, yet the box still writes its opening line, a failure line, the
// logic's texts, and closes as OK because the script is empty: exactly four lines.
TEST_F(ScriptViewTest, AnAboutBoxWithoutItsLayoutShowsTheLogicsTexts) {
    ui::ScriptView view = MakeView("");
    ui::AboutBox about;
    about.dialogId = 999;
    about.caption = L"About";
    about.texts = {{1019, L"Carpentix 7.10p"}};
    view.RunAboutBox(about);
    const std::vector<std::string> lines = transcript();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "about-box layout=999 caption=\"About\"");
    EXPECT_EQ(lines[1].rfind("about-failed: ", 0), 0u);
    EXPECT_EQ(lines[2], "about-text 1019: Carpentix 7.10p");
    EXPECT_EQ(lines[3], "answer: ok (no scripted answer)");
}

}  // namespace
