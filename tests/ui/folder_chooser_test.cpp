// The folder chooser's logic: the path it proposes under the selected folder,
// its set-up, its answers to the dialog's events, the validation of typed
// text, and its result, over a fake dialog on a real machine.

#include "ui/folder_chooser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/error_text.h"
#include "platform/com.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

using platform::WideToUtf8;

const std::wstring kStartMenu = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
const std::wstring kPrograms = kStartMenu + L"\\Programs";
const std::wstring kProduct = L"Carpentix 7";

// ---------------------------------------------------------------- proposals

struct ProposalCase {
    const char* name;
    std::wstring folder;
    std::wstring subFolder;
    std::optional<std::wstring> base;
    std::optional<std::wstring> expected;
};

// A proposal adds only the part of the sub-folder that the folder's own tail does not already
// hold, with whole components compared without case. For example, C:\Apps\Outer with Outer\Inner
// ends with the sub-folder's first component, so only Inner is added. A folder ending in the
// sub-folder's last component (C:\Apps\Inner) gets all of it. With a base, a proposal inside the
// base comes back relative to it.
TEST(FolderProposalTest, AppendsWhatTheFolderDoesNotAlreadyEndWith) {
    const std::wstring longFolder = L"C:\\" + std::wstring(250, L'a');
    const std::vector<ProposalCase> cases{
        {"folder of the first component", L"C:\\Apps\\Outer", L"Outer\\Inner", {}, L"C:\\Apps\\Outer\\Inner"},
        {"folder of none of them", L"C:\\Apps", L"Outer\\Inner", {}, L"C:\\Apps\\Outer\\Inner"},
        {"folder of all of them", L"C:\\Apps\\Outer\\Inner", L"Outer\\Inner", {}, L"C:\\Apps\\Outer\\Inner"},
        {"components compared without case", L"C:\\Apps\\OUTER\\inner", L"Outer\\Inner", {}, L"C:\\Apps\\OUTER\\inner"},
        {"single component", L"C:\\Data", L"Inner", {}, L"C:\\Data\\Inner"},
        {"single component present", L"C:\\Data\\Inner", L"Inner", {}, L"C:\\Data\\Inner"},
        {"drive root", L"C:\\", L"Inner", {}, L"C:\\Inner"},
        {"only a leading part counts", L"C:\\Apps\\Inner", L"Outer\\Inner", {}, L"C:\\Apps\\Inner\\Outer\\Inner"},
        {"whole components only", L"C:\\Apps\\MyOuter", L"Outer\\Inner", {}, L"C:\\Apps\\MyOuter\\Outer\\Inner"},
        {"separators of the sub-folder", L"C:\\Apps", L"\\Outer\\\\Inner\\", {}, L"C:\\Apps\\Outer\\Inner"},
        {"empty sub-folder", L"C:\\Data", L"", {}, L"C:\\Data"},
        {"empty sub-folder is not made relative", kPrograms + L"\\Outer", L"", kStartMenu, kPrograms + L"\\Outer"},
        {"rooted", kPrograms + L"\\Outer", L"Inner", kStartMenu, L"Programs\\Outer\\Inner"},
        {"rooted, part present", kPrograms + L"\\Outer", L"Outer\\Inner", kStartMenu, L"Programs\\Outer\\Inner"},
        {"rooted at the programs folder", kPrograms, kProduct, kStartMenu, L"Programs\\Carpentix 7"},
        {"rooted, base in another case", L"c:\\programdata\\microsoft\\windows\\start menu\\Programs", L"Inner",
         kStartMenu, L"Programs\\Inner"},
        {"rooted, the base itself", kStartMenu, L"Inner", kStartMenu, L"Inner"},
        {"rooted, outside the base", L"C:\\Elsewhere", L"Inner", kStartMenu, L"C:\\Elsewhere\\Inner"},
        {"proposal of 259 characters fits", longFolder, L"bcdef", {}, longFolder + L"\\bcdef"},
        {"proposal of 260 characters does not", longFolder, L"bcdefg", {}, std::nullopt},
    };
    // Each case's name goes to the failure message, because the cases share one loop.
    for (const auto& c : cases) {
        EXPECT_EQ(ui::ProposeFolder(c.folder, c.subFolder, c.base), c.expected) << c.name;
    }
}

// The path below the base comes back without its leading separator and is empty for the base
// itself, with or without a trailing separator. Dot components are collapsed and case is ignored.
// A folder outside the base comes back unchanged: a sibling whose name only starts with the base's
// last name (Start MenuX) counts as outside, and so does another drive.
TEST(FolderProposalTest, RelativePathsBelowABase) {
    struct Case {
        std::wstring folder;
        std::wstring expected;
    };
    const std::vector<Case> cases{
        {kStartMenu, L""},
        {kStartMenu + L"\\", L""},
        {kPrograms + L"\\Quillon", L"Programs\\Quillon"},
        {L"c:\\PROGRAMDATA\\Microsoft\\Windows\\Start Menu\\Programs", L"Programs"},
        {kPrograms + L"\\.\\Quillon\\..\\Other", L"Programs\\Other"},
        {kStartMenu + L"X\\Programs", kStartMenu + L"X\\Programs"},
        {L"C:\\ProgramData\\Microsoft", L"C:\\ProgramData\\Microsoft"},
        {L"D:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs",
         L"D:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
    };
    for (const auto& c : cases) {
        // Folders are converted to UTF-8 so the stream can print them next to a failure.
        EXPECT_EQ(ui::RelativeFolderPath(kStartMenu, c.folder), c.expected) << WideToUtf8(c.folder);
    }
}

// ---------------------------------------------------------------- fakes

class RecordingBoxes : public app::MessageBoxes {
public:
    // Every request is kept for the tests to inspect, and each is answered with Ok without showing
    // anything.
    app::MessageResult ShowMessageBox(const app::MessageBoxRequest& request) override {
        shown.push_back(request);
        return app::MessageResult::Ok;
    }
    std::vector<app::MessageBoxRequest> shown;
};

// The dialog as the system runs it: selecting a folder reports the
// selection back at once.
class FakeDialog : public ui::FolderBrowseDialog {
public:
    // The chooser under test is passed in as the events, so this dialog can report selections back
    // to the chooser.
    explicit FakeDialog(ui::FolderBrowseEvents& events) : events_(events) {}

    // The selection is recorded and then reported straight back as a folder with a file-system
    // path. The edit text and OK state that tests see after opening therefore come from the
    // chooser's answer to its own selection.
    void SelectFolder(const std::wstring& folder) override {
        selected.push_back(folder);
        events_.OnSelectionChanged(*this, folder, true);
    }
    // Every call is appended rather than overwritten, so tests can check the whole sequence as
    // well as the last value.
    void SetEditText(const std::wstring& text) override { editTexts.push_back(text); }
    void EnableOk(bool enabled) override { okStates.push_back(enabled); }

    // The last text set, or empty when the chooser never set one; tests that must tell those two
    // apart use editTexts directly.
    std::wstring EditText() const { return editTexts.empty() ? std::wstring() : editTexts.back(); }

    std::vector<std::wstring> selected;
    std::vector<std::wstring> editTexts;
    std::vector<bool> okStates;

private:
    ui::FolderBrowseEvents& events_;
};

// What the user does while the dialog is open, and how the dialog ends.
using UserActions = std::function<ui::FolderBrowseResult(ui::FolderBrowseEvents&, FakeDialog&)>;

// These are the default user actions: the dialog opens, and the result returned is std::nullopt,
// which the chooser treats as a cancel.
ui::FolderBrowseResult OpenAndCancel(ui::FolderBrowseEvents& events, FakeDialog& dialog) {
    events.OnOpened(dialog);
    return std::nullopt;
}

class FolderChooserTest : public testing_support::MachineTest {
protected:
    // The chooser calls this in place of the system dialog. It records the request and takes the
    // chooser's proposal before any event reaches it. It then makes a fresh FakeDialog, which
    // replaces the one kept from an earlier run.
    ui::FolderBrowser Browser(UserActions actions) {
        return [this, actions](const ui::FolderBrowseRequest& request, ui::FolderBrowseEvents& events) {
            requests.push_back(request);
            // The reference cast would throw std::bad_cast if the events were not a FolderChooser,
            // so this relies on the chooser passing itself as the events.
            proposedBeforeOpening = dynamic_cast<const ui::FolderChooser&>(events).ProposedPath();
            dialog = std::make_unique<FakeDialog>(events);
            return actions(events, *dialog);
        };
    }

    // A new chooser is built for each call, so no state carries over between runs except what the
    // fixture records. The string returned is empty when nothing was chosen.
    std::wstring Run(const std::wstring& initial, const std::wstring& subFolder, UserActions actions = OpenAndCancel,
                     ui::ChooserOwner owner = {}) {
        ui::FolderChooser chooser(Browser(std::move(actions)), boxes, owner);
        return chooser.Run(L"Select 'Carpentix' Installation Folder.", initial, subFolder);
    }

    // A rooted run returns both the chosen full path and that path relative to the Start-menu
    // folder.
    ui::StartMenuChoice RunRooted(const std::wstring& initial, const std::wstring& subFolder,
                                  UserActions actions = OpenAndCancel) {
        ui::FolderChooser chooser(Browser(std::move(actions)), boxes);
        return chooser.RunInStartMenuPrograms(L"Create a Shortcut in the following Menu:", initial, subFolder);
    }

    // The path is created one component at a time, since each CreateDirectoryW call makes only the
    // last level. The calls for components that already exist fail and are not checked; only the
    // final directory test decides.
    static void MakeFolders(const std::wstring& path) {
        const platform::PathElements all = platform::SplitPath(path);
        // The root name and separator, for example C: and \, are kept so that every partial join
        // stays an absolute path.
        platform::PathElements partial{all.rootName, all.rootSeparator, {}};
        for (const auto& name : all.names) {
            partial.names.push_back(name);
            platform::CreateDirectoryW(platform::JoinElements(partial).c_str());
        }
        ASSERT_TRUE(platform::PathIsDirectoryW(path.c_str())) << WideToUtf8(path);
    }

    // These members are shared by every run within a test: boxes and requests accumulate unless a
    // test clears them.
    RecordingBoxes boxes;
    std::vector<ui::FolderBrowseRequest> requests;
    // This is overwritten on each run with the proposal the chooser held when the dialog was
    // opened.
    std::wstring proposedBeforeOpening;
    // The last dialog is kept after the chooser is gone, so tests can inspect what was selected,
    // typed and enabled.
    std::unique_ptr<FakeDialog> dialog;
};

// Works in a folder of the machine for the test's length.
class CurrentFolder {
public:
    // The previous current folder is saved before the switch, so that the destructor can restore
    // it for the tests that follow.
    explicit CurrentFolder(const std::wstring& folder) : before_(std::filesystem::current_path()) {
        EXPECT_TRUE(platform::SetCurrentDirectoryW(folder.c_str()));
    }
    ~CurrentFolder() { std::filesystem::current_path(before_); }
    // Copying is disabled so the saved folder is restored exactly once.
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path before_;
};

// ---------------------------------------------------------------- set-up

struct SetUpCase {
    const char* name;
    bool rooted;
    std::wstring initial;
    std::wstring subFolder;
    // This is the chooser's proposal before the dialog opens.
    std::wstring proposed;
    // This is whether the request asks the dialog for an edit box. Among these cases it is off for
    // a sub-folder with a wildcard, reserved or control character, for dots only, and for a rooted
    // run without a sub-folder.
    bool editBox;
};

// A relative or too-long initial folder counts as empty and falls back to the personal folder,
// C:\Docs here. A bare drive D: becomes D:\Carpentix 7, while the drive-relative C:Apps is kept as
// written. An invalid sub-folder leaves the initial folder as the proposal, and trailing dots are
// dropped from a valid one.
TEST_F(FolderChooserTest, SetUpProposesFromTheInitialFolderOrItsDefault) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    // Fixing the personal folder makes the fallback proposals predictable.
    ASSERT_TRUE(setSetting("folder.personal", "C:\\Docs"));
    const std::vector<SetUpCase> cases{
        {"full path", false, L"C:\\Apps", kProduct, L"C:\\Apps\\Carpentix 7", true},
        {"sub-folder already there", false, L"C:\\Apps\\carpentix 7", kProduct, L"C:\\Apps\\carpentix 7", true},
        {"several components", false, L"C:\\Apps\\Quillon", L"Quillon\\Carpentix 7",
         L"C:\\Apps\\Quillon\\Carpentix 7", true},
        {"relative counts as empty", false, L"Apps\\Tools", kProduct, L"C:\\Docs\\Carpentix 7", true},
        {"empty: Documents", false, L"", kProduct, L"C:\\Docs\\Carpentix 7", true},
        {"too long counts as empty", false, L"C:\\" + std::wstring(260, L'x'), kProduct, L"C:\\Docs\\Carpentix 7",
         true},
        {"bare drive", false, L"D:", kProduct, L"D:\\Carpentix 7", true},
        {"a drive is not relative", false, L"C:Apps", kProduct, L"C:Apps\\Carpentix 7", true},
        {"wildcard *", false, L"C:\\Apps", L"Carpentix*", L"C:\\Apps", false},
        {"wildcard ?", false, L"C:\\Apps", L"Carpentix?", L"C:\\Apps", false},
        {"character |", false, L"C:\\Apps", L"Carp|entix", L"C:\\Apps", false},
        {"character <", false, L"C:\\Apps", L"Carp<entix", L"C:\\Apps", false},
        {"character \"", false, L"C:\\Apps", L"\"Carpentix\"", L"C:\\Apps", false},
        {"control character", false, L"C:\\Apps", L"Carp\tentix", L"C:\\Apps", false},
        {"trailing dots", false, L"C:\\Apps", L"Carpentix 7...", L"C:\\Apps\\Carpentix 7", true},
        {"dots only", false, L"C:\\Apps", L"...", L"C:\\Apps", false},
        {"rooted, empty: the programs folder", true, L"", kProduct, L"Programs\\Carpentix 7", true},
        {"rooted, relative counts as empty", true, L"Quillon", kProduct, L"Programs\\Carpentix 7", true},
        {"rooted, full path inside", true, kPrograms + L"\\Quillon\\Carpentix 7", kProduct,
         L"Programs\\Quillon\\Carpentix 7", true},
        {"rooted, the Start-menu folder", true, kStartMenu, kProduct, L"Carpentix 7", true},
        {"rooted without sub-folder stays full", true, kPrograms + L"\\Quillon", L"", kPrograms + L"\\Quillon", false},
    };
    for (const auto& c : cases) {
        // Clearing the requests lets each case check for exactly its own single request.
        requests.clear();
        if (c.rooted) {
            RunRooted(c.initial, c.subFolder);
        } else {
            Run(c.initial, c.subFolder);
        }
        ASSERT_EQ(requests.size(), 1u) << c.name;
        EXPECT_EQ(proposedBeforeOpening, c.proposed) << c.name;
        EXPECT_EQ(requests[0].editBox, c.editBox) << c.name;
        EXPECT_EQ(requests[0].root, c.rooted ? std::optional<std::wstring>(kPrograms) : std::nullopt) << c.name;
    }
    // Set-up shows no box, even for sub-folders it refuses.
    EXPECT_TRUE(boxes.shown.empty());
}

// The title given to the rooted run reaches the request unchanged.
TEST_F(FolderChooserTest, RequestCarriesTheTitle) {
    RunRooted(L"", kProduct);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].title, L"Create a Shortcut in the following Menu:");
}

// With no common programs folder, the rooted run gets no root, proposes under the personal folder,
// and has no base to make the result relative to.
TEST_F(FolderChooserTest, ProgramsFolderWithoutPathGivesTheWholeTreeAndDocuments) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    ASSERT_TRUE(setSetting("folder.common_programs", "none"));
    ASSERT_TRUE(setSetting("folder.personal", "C:\\Docs"));
    MakeFolders(L"C:\\Docs");
    const ui::StartMenuChoice choice = RunRooted(L"", kProduct, [](ui::FolderBrowseEvents& events, FakeDialog& d) {
        events.OnOpened(d);
        return ui::FolderBrowseResult(L"C:\\Docs");
    });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].root, std::nullopt);
    EXPECT_EQ(proposedBeforeOpening, L"C:\\Docs\\Carpentix 7");
    EXPECT_EQ(choice.path, L"C:\\Docs");
    // No base to be relative to: the full path.
    EXPECT_EQ(choice.relative, L"C:\\Docs");
}

// ---------------------------------------------------------------- events

TEST_F(FolderChooserTest, OpensOnTheDeepestExistingFolderWithoutProposingItsMissingPartsAgain) {
    // Only C:\Program Files exists, so opening selects that folder. The echoed selection then
    // proposes C:\Program Files\Inner, dropping the missing Outer rather than keeping the initial
    // full proposal.
    MakeFolders(L"C:\\Program Files");
    Run(L"C:\\Program Files\\Outer\\Inner", L"Inner");
    EXPECT_EQ(proposedBeforeOpening, L"C:\\Program Files\\Outer\\Inner");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->selected, std::vector<std::wstring>{L"C:\\Program Files"});
    EXPECT_EQ(dialog->EditText(), L"C:\\Program Files\\Inner");
}

TEST_F(FolderChooserTest, OpensOnAnExistingProposalItself) {
    MakeFolders(L"C:\\Data\\Inner");
    Run(L"C:\\Data\\Inner", L"Inner");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->selected, std::vector<std::wstring>{L"C:\\Data\\Inner"});
    EXPECT_EQ(dialog->EditText(), L"C:\\Data\\Inner");
}

TEST_F(FolderChooserTest, OpeningWhereNothingExistsSelectsNothing) {
    // The drive Q: is assumed absent here, so no ancestor exists to select and the chooser sets no
    // edit text.
    Run(L"Q:\\Nowhere\\Deeper", L"Inner");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->selected.empty());
    EXPECT_TRUE(dialog->editTexts.empty());
}

TEST_F(FolderChooserTest, RootedRunOpensUnderTheStartMenuWithRelativeProposals) {
    MakeFolders(kPrograms + L"\\Quillon");
    // Of the initial path only Programs\Quillon exists, so that is what gets selected. The
    // proposal shown is relative to the Start-menu folder, with Old dropped and the product added.
    RunRooted(kPrograms + L"\\Quillon\\Old\\Carpentix 7", kProduct);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->selected, std::vector<std::wstring>{kPrograms + L"\\Quillon"});
    EXPECT_EQ(dialog->EditText(), L"Programs\\Quillon\\Carpentix 7");
}

// With a sub-folder, each selection with a file-system path replaces the edit text and the
// proposal. The OK button is never touched.
TEST_F(FolderChooserTest, SelectionsProposeTheFolderWithTheSubFolder) {
    struct Case {
        bool rooted;
        std::wstring subFolder;
        std::wstring selected;
        std::wstring proposed;
    };
    const std::vector<Case> cases{
        {false, L"Inner", L"C:\\Data", L"C:\\Data\\Inner"},
        {false, L"Inner", L"C:\\Data\\Inner", L"C:\\Data\\Inner"},
        {false, L"Outer\\Inner", L"C:\\Apps\\Outer", L"C:\\Apps\\Outer\\Inner"},
        {false, L"Outer\\Inner", L"C:\\Apps", L"C:\\Apps\\Outer\\Inner"},
        {true, L"Inner", kPrograms + L"\\Outer", L"Programs\\Outer\\Inner"},
        {true, L"Outer\\Inner", kPrograms + L"\\Outer", L"Programs\\Outer\\Inner"},
        {true, kProduct, kPrograms, L"Programs\\Carpentix 7"},
    };
    for (const auto& c : cases) {
        std::wstring proposedAfter;
        // The lambda captures the case and proposedAfter by reference, which holds because the
        // browser runs it before Run returns.
        const UserActions select = [&](ui::FolderBrowseEvents& events, FakeDialog& d) {
            events.OnOpened(d);
            events.OnSelectionChanged(d, c.selected, true);
            proposedAfter = dynamic_cast<const ui::FolderChooser&>(events).ProposedPath();
            return ui::FolderBrowseResult();
        };
        if (c.rooted) {
            RunRooted(L"", c.subFolder, select);
        } else {
            // The run starts at C:\, so the last selection alone decides the expected proposal.
            Run(L"C:\\", c.subFolder, select);
        }
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->EditText(), c.proposed) << WideToUtf8(c.selected);
        EXPECT_EQ(proposedAfter, c.proposed) << WideToUtf8(c.selected);
        EXPECT_TRUE(dialog->okStates.empty());
    }
}

// Selections reported before OnOpened change neither the edit text nor the OK state.
TEST_F(FolderChooserTest, SelectionsBeforeTheDialogHasOpenedAreIgnored) {
    Run(L"C:\\Apps", L"Inner", [](ui::FolderBrowseEvents& events, FakeDialog& d) {
        events.OnSelectionChanged(d, L"C:\\Data", true);
        return ui::FolderBrowseResult();
    });
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->editTexts.empty());
    EXPECT_TRUE(dialog->okStates.empty());
}

// A selection without a file-system path (false, empty) leaves the proposal from the previous
// selection in place.
TEST_F(FolderChooserTest, ItemWithoutFileSystemPathKeepsTheProposal) {
    std::wstring proposedAfter;
    Run(L"C:\\", L"Inner", [&](ui::FolderBrowseEvents& events, FakeDialog& d) {
        events.OnOpened(d);
        events.OnSelectionChanged(d, L"C:\\Data", true);
        events.OnSelectionChanged(d, L"", false);
        proposedAfter = dynamic_cast<const ui::FolderChooser&>(events).ProposedPath();
        return ui::FolderBrowseResult();
    });
    EXPECT_EQ(proposedAfter, L"C:\\Data\\Inner");
    EXPECT_EQ(dialog->EditText(), L"C:\\Data\\Inner");
}

// Without a sub-folder there is no edit box. OK is enabled exactly when the selected item has a
// file-system path.
TEST_F(FolderChooserTest, WithoutSubFolderOkFollowsFileSystemFolders) {
    const std::wstring chosen = Run(L"C:\\", L"", [](ui::FolderBrowseEvents& events, FakeDialog& d) {
        events.OnOpened(d);
        events.OnSelectionChanged(d, L"", false);
        events.OnSelectionChanged(d, L"C:\\Data", true);
        return ui::FolderBrowseResult(L"C:\\Data");
    });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_FALSE(requests[0].editBox);
    // Opening selects C:\ (a file-system folder), then the two selections.
    EXPECT_EQ(dialog->okStates, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(dialog->editTexts.empty());
    EXPECT_EQ(chosen, L"C:\\Data");
}

// ---------------------------------------------------------------- typed text

struct TypedCase {
    std::wstring typed;
    // The accepted full path; empty when refused.
    std::wstring accepted;
    // An error of 0 means no box is expected; otherwise exactly one box with that error's text.
    platform::DWORD error = 0;
};

class TypedTextTest : public FolderChooserTest {
protected:
    // Types the text, presses OK; a refused text is followed by Cancel.
    void Check(bool rooted, const TypedCase& c) {
        // Only the boxes of the current case are kept.
        boxes.shown.clear();
        bool closed = false;
        const UserActions type = [&](ui::FolderBrowseEvents& events, FakeDialog& d) {
            events.OnOpened(d);
            // OnUnresolvedText answers whether the dialog may close, which is true only when the
            // text is accepted.
            closed = events.OnUnresolvedText(d, c.typed);
            // Closing with typed text returns the folder selected in the tree.
            return closed ? ui::FolderBrowseResult(L"C:\\") : ui::FolderBrowseResult();
        };
        // Both kinds of run start from an empty initial folder with the product as the sub-folder;
        // only the rooted run's full path is compared.
        const std::wstring chosen = rooted ? RunRooted(L"", kProduct, type).path : Run(L"", kProduct, type);
        const std::string name = WideToUtf8(c.typed);
        // The dialog closes exactly for the cases with an accepted path.
        EXPECT_EQ(closed, !c.accepted.empty()) << name;
        EXPECT_EQ(chosen, c.accepted) << name;
        if (c.error == 0) {
            EXPECT_TRUE(boxes.shown.empty()) << name;
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u) << name;
            EXPECT_EQ(boxes.shown[0].text, app::ErrorText(c.error)) << name;
        }
    }
};

// Typed text is trimmed of surrounding blanks and a trailing separator. Slashes become
// backslashes, and dot components collapse. A bare drive becomes its root, empty text becomes the
// current folder, and a leading separator means the root of the current drive. At 260 characters
// after resolving, the text is refused as too long, and an invalid character is refused as a bad
// path.
TEST_F(TypedTextTest, TextIsResolvedAgainstTheCurrentFolder) {
    MakeFolders(L"C:\\Work");
    // C:\Work stays the current folder until the end of the test, giving relative text a known
    // base.
    const CurrentFolder current(L"C:\\Work");
    // At 3 + 256 = 259 characters this is the longest accepted path; one more x makes 260 and is
    // refused.
    const std::wstring longest = L"C:\\" + std::wstring(256, L'x');
    const std::vector<TypedCase> cases{
        {L"C:\\New Folder", L"C:\\New Folder"},
        {L"  C:\\New Folder\\ \t", L"C:\\New Folder"},
        {L"c:/new/./folder/../name", L"c:\\new\\name"},
        {L"D:", L"D:\\"},
        {L"D:\\", L"D:\\"},
        {L"", L"C:\\Work"},
        {L"   ", L"C:\\Work"},
        {L"Sub\\Dir", L"C:\\Work\\Sub\\Dir"},
        {L"\\Top", L"C:\\Top"},
        {longest, longest},
        {longest + L"x", L"", platform::ERROR_FILENAME_EXCED_RANGE},
        // Short enough to type, too long once resolved.
        {std::wstring(255, L'y'), L"", platform::ERROR_FILENAME_EXCED_RANGE},
        {L"C:\\A<B", L"", platform::ERROR_BAD_PATHNAME},
        {L"C:\\A>B", L"", platform::ERROR_BAD_PATHNAME},
        {L"C:\\A|B", L"", platform::ERROR_BAD_PATHNAME},
        {L"C:\\A\"B", L"", platform::ERROR_BAD_PATHNAME},
        {L"C:\\A*", L"", platform::ERROR_BAD_PATHNAME},
        {L"C:\\A?", L"", platform::ERROR_BAD_PATHNAME},
        {L"C:\\A\x01", L"", platform::ERROR_BAD_PATHNAME},
    };
    // Each case runs unrooted through Check.
    for (const auto& c : cases) Check(false, c);
}

// Relative text is resolved against the Start-menu folder, and a full path inside it keeps its
// typed case. A root-relative or drive-relative text for C: also resolves to a path inside it.
// Text leading outside is refused as a bad path: a climb above the folder, a sibling whose name
// only starts with the folder's name, another drive, or a wildcard.
TEST_F(TypedTextTest, RootedTextMustStayInsideTheStartMenu) {
    const std::vector<TypedCase> cases{
        {L"Programs\\New", kPrograms + L"\\New"},
        {kPrograms + L"\\New", kPrograms + L"\\New"},
        {L"c:\\programdata\\microsoft\\windows\\start menu\\Programs\\New",
         L"c:\\programdata\\microsoft\\windows\\start menu\\Programs\\New"},
        {L"\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\New", kPrograms + L"\\New"},
        {L"C:Programs\\New", kPrograms + L"\\New"},
        {kStartMenu, kStartMenu},
        {L"C:\\Other", L"", platform::ERROR_BAD_PATHNAME},
        {L"..\\Outside", L"", platform::ERROR_BAD_PATHNAME},
        {kStartMenu + L"X\\Programs", L"", platform::ERROR_BAD_PATHNAME},
        {L"D:", L"", platform::ERROR_BAD_PATHNAME},
        {L"Programs\\A*B", L"", platform::ERROR_BAD_PATHNAME},
    };
    for (const auto& c : cases) Check(true, c);
}

// A refused text keeps the dialog open, and the corrected text is then accepted. Only the refusal
// shows a box.
TEST_F(TypedTextTest, RefusedTextKeepsTheDialogOpenForCorrection) {
    std::vector<bool> answers;
    const std::wstring chosen = Run(L"", kProduct, [&](ui::FolderBrowseEvents& events, FakeDialog& d) {
        events.OnOpened(d);
        answers.push_back(events.OnUnresolvedText(d, L"C:\\Bad|Name"));
        answers.push_back(events.OnUnresolvedText(d, L"C:\\Good Name"));
        return ui::FolderBrowseResult(L"C:\\");
    });
    EXPECT_EQ(answers, (std::vector<bool>{false, true}));
    // The accepted text is the result even though the dialog returned C:\.
    EXPECT_EQ(chosen, L"C:\\Good Name");
    ASSERT_EQ(boxes.shown.size(), 1u);
}

// ---------------------------------------------------------------- results

TEST_F(FolderChooserTest, ResultIsTheReturnedFolderUnlessTextWasAccepted) {
    struct Case {
        const char* name;
        std::optional<std::wstring> typed;
        ui::FolderBrowseResult returned;
        std::wstring chosen;
    };
    const std::vector<Case> cases{
        {"cancelled", {}, std::nullopt, L""},
        {"folder returned", {}, L"C:\\Other", L"C:\\Other"},
        {"no file-system path", {}, L"", L""},
        {"path too long for a buffer", {}, L"C:\\" + std::wstring(257, L'z'), L""},
        {"accepted text wins", L"C:\\Typed", L"C:\\Other", L"C:\\Typed"},
        {"accepted text wins over an item without path", L"C:\\Typed", L"", L"C:\\Typed"},
    };
    for (const auto& c : cases) {
        const std::wstring chosen = Run(L"C:\\Data", L"Inner", [&](ui::FolderBrowseEvents& events, FakeDialog& d) {
            events.OnOpened(d);
            // The typed texts here are valid, so they are accepted and override whatever the
            // dialog returns.
            if (c.typed) events.OnUnresolvedText(d, *c.typed);
            return c.returned;
        });
        EXPECT_EQ(chosen, c.chosen) << c.name;
    }
}

// A rooted result is returned both in full and relative to the Start-menu folder. The Start-menu
// folder itself, with or without a trailing separator, has an empty relative part, and a cancel
// leaves both empty.
TEST_F(FolderChooserTest, RootedResultIsAlsoGivenRelativeToTheStartMenu) {
    struct Case {
        std::optional<std::wstring> typed;
        ui::FolderBrowseResult returned;
        std::wstring path;
        std::wstring relative;
    };
    const std::vector<Case> cases{
        {{}, kPrograms + L"\\Quillon", kPrograms + L"\\Quillon", L"Programs\\Quillon"},
        {{}, kStartMenu, kStartMenu, L""},
        {{}, kStartMenu + L"\\", kStartMenu + L"\\", L""},
        {L"Programs\\Quillon\\Carpentix 7", kPrograms, kPrograms + L"\\Quillon\\Carpentix 7",
         L"Programs\\Quillon\\Carpentix 7"},
        {{}, std::nullopt, L"", L""},
    };
    for (const auto& c : cases) {
        const ui::StartMenuChoice choice = RunRooted(L"", kProduct, [&](ui::FolderBrowseEvents& events, FakeDialog& d) {
            events.OnOpened(d);
            if (c.typed) events.OnUnresolvedText(d, *c.typed);
            return c.returned;
        });
        EXPECT_EQ(choice.path, c.path) << WideToUtf8(choice.path);
        EXPECT_EQ(choice.relative, c.relative) << WideToUtf8(choice.path);
    }
}

// ---------------------------------------------------------------- warnings

TEST_F(FolderChooserTest, WarningBoxHasNoCaptionAndReadsInTheOwnersDirection) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    struct Case {
        const char* name;
        ui::ChooserOwner owner;
        const char* userLanguage;
        app::MessageOwner expectedOwner;
        bool rightToLeft;
    };
    // With an owner window, the box is owned by the active window and reads in the owner's
    // direction whatever the user's language. Without one, the box has no owner, and the user's
    // language decides the reading direction.
    const std::vector<Case> cases{
        {"owner left to right", {true, false}, "0x0409", app::MessageOwner::ActiveWindow, false},
        {"owner decides, not the user's language", {true, false}, "0x040D", app::MessageOwner::ActiveWindow, false},
        {"owner right to left", {true, true}, "0x0409", app::MessageOwner::ActiveWindow, true},
        {"no owner, English user", {false, false}, "0x0409", app::MessageOwner::None, false},
        {"no owner, Hebrew user", {false, false}, "0x040D", app::MessageOwner::None, true},
        {"no owner, Arabic user", {false, false}, "0x0401", app::MessageOwner::None, true},
    };
    for (const auto& c : cases) {
        // The user language is reset for each case, because it is the setting that decides the
        // direction when no owner is given.
        ASSERT_TRUE(setSetting("user.langid", c.userLanguage));
        boxes.shown.clear();
        Run(L"C:\\", kProduct, [](ui::FolderBrowseEvents& events, FakeDialog& d) {
            events.OnOpened(d);
            // A wildcard in the typed text is enough to raise the invalid-path warning.
            events.OnUnresolvedText(d, L"C:\\Wild*");
            return ui::FolderBrowseResult();
        }, c.owner);
        ASSERT_EQ(boxes.shown.size(), 1u) << c.name;
        const app::MessageBoxRequest& box = boxes.shown[0];
        EXPECT_EQ(box.text, L"The specified path is invalid.") << c.name;
        // The box has no caption of its own.
        EXPECT_EQ(box.caption, std::nullopt) << c.name;
        EXPECT_EQ(box.icon, app::MessageIcon::Warning) << c.name;
        EXPECT_EQ(box.buttons, app::MessageButtons::Ok) << c.name;
        EXPECT_EQ(box.owner, c.expectedOwner) << c.name;
        EXPECT_EQ(box.rightToLeftReading, c.rightToLeft) << c.name;
    }
}

// A 260-character typed text is too long, and the box shows the system's own text for that error.
TEST_F(FolderChooserTest, TooLongTextShowsTheSystemText) {
    SKIP_UNDER_WINE("the system's message texts have Wine's own wording");
    Run(L"C:\\", kProduct, [](ui::FolderBrowseEvents& events, FakeDialog& d) {
        events.OnOpened(d);
        events.OnUnresolvedText(d, std::wstring(260, L'x'));
        return ui::FolderBrowseResult();
    });
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"The filename or extension is too long.");
}

// ---------------------------------------------------------------- component-object library

// Each case runs on a thread of its own, whose library starts uninitialised.
template <typename Body>
void OnNewThread(Body body) {
    // The join completes before the test reads anything the thread wrote.
    std::thread thread(body);
    thread.join();
}

// The thread has the library in the multithreaded model. The chooser's own start-up therefore
// fails, so the dialog is never requested, the result is empty, and the system's text for the
// failure is shown as a warning.
TEST_F(FolderChooserTest, ThreadInTheOtherModelCannotShowTheDialog) {
    SKIP_UNDER_WINE("the system's message texts have Wine's own wording");
    std::wstring chosen = L"unset";
    OnNewThread([&] {
        ASSERT_EQ(platform::CoInitializeEx(nullptr, platform::COINIT_MULTITHREADED), platform::S_OK);
        chosen = Run(L"C:\\", kProduct);
        // This releases the thread's own initialisation.
        platform::CoUninitialize();
    });
    EXPECT_EQ(chosen, L"");
    EXPECT_TRUE(requests.empty());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, L"Cannot change thread mode after it is set.");
    EXPECT_EQ(boxes.shown[0].caption, std::nullopt);
    EXPECT_EQ(boxes.shown[0].icon, app::MessageIcon::Warning);
}

// The chooser keeps the library initialised for its whole life, across both runs. While it lives,
// a further initialisation answers S_FALSE (already initialised); once the chooser is gone, S_OK
// shows the library was fully released.
TEST_F(FolderChooserTest, LibraryIsHeldWhileTheChooserLivesAndReleasedOnce) {
    platform::HRESULT whileAlive = 0;
    platform::HRESULT afterwards = 0;
    OnNewThread([&] {
        {
            ui::FolderChooser chooser(Browser(OpenAndCancel), boxes);
            chooser.Run(L"title", L"C:\\", kProduct);
            chooser.RunInStartMenuPrograms(L"title", L"", kProduct);
            whileAlive = platform::CoInitializeEx(nullptr, platform::COINIT_APARTMENTTHREADED);
            // Each successful initialisation, S_FALSE included, needs its own CoUninitialize to
            // keep the count balanced.
            platform::CoUninitialize();
        }
        afterwards = platform::CoInitializeEx(nullptr, platform::COINIT_APARTMENTTHREADED);
        platform::CoUninitialize();
    });
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(whileAlive, platform::S_FALSE);
    EXPECT_EQ(afterwards, platform::S_OK);
}

// The library is already initialised by the thread before the chooser starts. After the thread's
// single release, a new initialisation answering S_OK shows that the chooser released exactly what
// it took.
TEST_F(FolderChooserTest, LibraryInitialisedByOthersIsBalanced) {
    platform::HRESULT afterwards = 0;
    OnNewThread([&] {
        ASSERT_EQ(platform::CoInitializeEx(nullptr, platform::COINIT_APARTMENTTHREADED), platform::S_OK);
        Run(L"C:\\", kProduct);
        platform::CoUninitialize();
        afterwards = platform::CoInitializeEx(nullptr, platform::COINIT_APARTMENTTHREADED);
        platform::CoUninitialize();
    });
    EXPECT_EQ(requests.size(), 1u);
    EXPECT_EQ(afterwards, platform::S_OK);
}

}  // namespace
