// The Qt view's folder-browse dialog on Qt's offscreen platform, over the
// folders of a real machine: the tree of drives and folders by their Windows
// paths, the logic's operations, and the ways the dialog ends. Each case acts
// on the open dialog from a timer, as a user would.

#include "ui/qt/qt_folder_dialog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/message_boxes.h"
#include "platform/file.h"
#include "platform/text.h"
#include "tests/ui/qt_view_fixture.h"
#include "ui/folder_chooser.h"

namespace {

using platform::WideToUtf8;
using Texts = std::vector<std::wstring>;

// What the dialog reported, in order, and the logic's part: what it does
// once the dialog is open and how it answers unresolved text.
class RecordingEvents : public ui::FolderBrowseEvents {
public:
    // Stores the dialog so an act callback can reach the logic's operations later, as the
    // disabled-OK test does through events.dialog. Records "opened" before running whenOpened, so
    // any selection whenOpened makes is heard after "opened".
    void OnOpened(ui::FolderBrowseDialog& opened) override {
        dialog = &opened;
        heard.push_back("opened");
        if (whenOpened) whenOpened(opened);
    }
    void OnSelectionChanged(ui::FolderBrowseDialog& /*dialog*/, const std::wstring& folder,
                            bool isFileSystemFolder) override {
        // A folder with no file-system path still records its text. For the Computer item the
        // folder is empty, so the entry is "selected " + "" + " (no path)", which gives the two
        // spaces in "selected  (no path)".
        heard.push_back("selected " + WideToUtf8(folder) + (isFileSystemFolder ? "" : " (no path)"));
    }
    // Every call is recorded, whether or not it is accepted. Answers are used front first, one per
    // call. Once they run out the logic refuses, so a test that sets no answers sees every
    // unresolved text refused.
    bool OnUnresolvedText(ui::FolderBrowseDialog& /*dialog*/, const std::wstring& text) override {
        heard.push_back("unresolved " + WideToUtf8(text));
        if (answers.empty()) return false;
        const bool answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }

    // Optional; when empty, opening only records.
    std::function<void(ui::FolderBrowseDialog&)> whenOpened;
    // Queue of replies to unresolved text, consumed in order.
    std::vector<bool> answers;
    // Everything the dialog reported, in the order it happened; tests compare it whole.
    std::vector<std::string> heard;
    // Null until OnOpened runs.
    ui::FolderBrowseDialog* dialog = nullptr;
};

// Accepts every message box and keeps its text, so a test can check that no box was shown.
class OkBoxes : public app::MessageBoxes {
public:
    app::MessageResult ShowMessageBox(const app::MessageBoxRequest& request) override {
        shown.push_back(request.text);
        return app::MessageResult::Ok;
    }
    Texts shown;
};

// Looks a child up by object name anywhere below the dialog. It gives null when there is none,
// which lets a test assert that a part is absent, such as the edit box when the request asks for
// none.
template <typename Widget>
Widget* Part(QWidget& dialog, const char* name) {
    return dialog.findChild<Widget*>(QString::fromLatin1(name));
}

// These three dereference without a check, so call them only where the part must exist.
QTreeWidget& Tree(QWidget& dialog) { return *Part<QTreeWidget>(dialog, ui::kFolderTreeName); }
QPushButton& Ok(QWidget& dialog) { return *Part<QPushButton>(dialog, ui::kFolderOkName); }
QLineEdit& Edit(QWidget& dialog) { return *Part<QLineEdit>(dialog, ui::kFolderEditName); }

// Column-0 texts of the direct children, in tree order.
Texts ChildTexts(const QTreeWidgetItem& item) {
    Texts texts;
    for (int i = 0; i < item.childCount(); ++i) texts.push_back(item.child(i)->text(0).toStdWString());
    return texts;
}

// The first direct child whose text matches exactly, case included, or null.
QTreeWidgetItem* Child(QTreeWidgetItem& item, const std::wstring& text) {
    for (int i = 0; i < item.childCount(); ++i) {
        if (item.child(i)->text(0).toStdWString() == text) return item.child(i);
    }
    return nullptr;
}

// Opens an item as the user does, and gives the sub-item of that name.
QTreeWidgetItem* OpenTo(QTreeWidget& tree, QTreeWidgetItem& item, const std::wstring& text) {
    // The listing is read when an item opens, so the item must be expanded before looking up a
    // child; otherwise Child finds nothing.
    tree.expandItem(&item);
    return Child(item, text);
}

// The texts of the item and its parents, from the top down.
Texts Chain(const QTreeWidgetItem* item) {
    // Walks up to the top and inserts each text in front, so the top-level item comes first; a
    // null item gives an empty list.
    Texts texts;
    for (; item != nullptr; item = item->parent()) texts.insert(texts.begin(), item->text(0).toStdWString());
    return texts;
}

void Press(QWidget& dialog, Qt::Key key) {
    // Sends only a key press, with no release, straight to the dialog.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &press);
}

class QtFolderDialogTest : public qt_view_test::QtViewFixture {
protected:
    void SetUp() override {
        QtViewFixture::SetUp();
        // Parents are listed before their children so each folder's parent exists when it is made.
        // Secret is hidden and notes.txt is a file; both must be left out of listings.
        for (const wchar_t* folder : {L"C:\\Quillon Data", L"C:\\Quillon Data\\Beta", L"C:\\Quillon Data\\alpha",
                                      L"C:\\Quillon Data\\alpha\\deep", L"C:\\Quillon Data\\Secret"}) {
            ASSERT_TRUE(platform::CreateDirectoryW(folder)) << WideToUtf8(folder);
        }
        ASSERT_TRUE(platform::SetFileAttributesW(L"C:\\Quillon Data\\Secret", platform::FILE_ATTRIBUTE_HIDDEN));
        writeFile(L"C:\\Quillon Data\\notes.txt", "not a folder");
    }

    // Runs the dialog; act runs from a timer once it is open. A dialog
    // that act leaves open is closed after a while, as a failure.
    static ui::FolderBrowseResult Run(const ui::FolderBrowseRequest& request, ui::FolderBrowseEvents& events,
                                      const std::function<void(QWidget&)>& act) {
        // Counts the open callback, so a dialog that opens twice or never opens fails the EXPECT
        // below.
        int opened = 0;
        const ui::FolderBrowseResult result =
            ui::RunFolderDialog(nullptr, request, events, [&opened, &act](QWidget& dialog) {
                ++opened;
                EXPECT_TRUE(dialog.isVisible());
                // A zero-delay timer runs act only once the dialog's event loop is running, so act
                // sees an open, visible dialog. act and dialog are captured by reference; this
                // works because RunFolderDialog does not return until the dialog ends.
                QTimer::singleShot(0, &dialog, [&dialog, &act] { act(dialog); });
                // The dialog is the context of both timers, so neither runs for a dialog that has
                // been destroyed. An ASSERT inside act returns only from act, which leaves the
                // dialog open, and this timer then ends it as a failure.
                QTimer::singleShot(5000, &dialog, [&dialog] {
                    ADD_FAILURE() << "the dialog stayed open";
                    dialog.close();
                });
            });
        EXPECT_EQ(opened, 1);
        return result;
    }

    // With the defaults the request shows the whole computer and has no edit box.
    static ui::FolderBrowseRequest Request(std::optional<std::wstring> root = std::nullopt, bool editBox = false) {
        return {L"Choose the destination folder", std::move(root), editBox};
    }
};

// ---------------------------------------------------------------- the tree

TEST_F(QtFolderDialogTest, TheWholeComputerListsTheDrivesAndTheirVisibleFoldersByWindowsPath) {
    ASSERT_TRUE(setSetting("folder.common_documents", "D:\\Shared Docs"));
    RecordingEvents events;
    const auto result = Run(Request(), events, [](QWidget& dialog) {
        EXPECT_EQ(dialog.objectName(), QString::fromLatin1(ui::kFolderDialogName));
        ASSERT_NE(Part<QTreeWidget>(dialog, ui::kFolderTreeName), nullptr);
        ASSERT_NE(Part<QPushButton>(dialog, ui::kFolderOkName), nullptr);
        ASSERT_NE(Part<QLabel>(dialog, ui::kFolderTitleName), nullptr);
        EXPECT_EQ(Part<QLabel>(dialog, ui::kFolderTitleName)->text(), QStringLiteral("Choose the destination folder"));
        EXPECT_EQ(Part<QLineEdit>(dialog, ui::kFolderEditName), nullptr);
        QTreeWidget& tree = Tree(dialog);
        ASSERT_EQ(tree.topLevelItemCount(), 1);
        QTreeWidgetItem& computer = *tree.topLevelItem(0);
        EXPECT_EQ(computer.text(0), QStringLiteral("Computer"));
        EXPECT_EQ(tree.currentItem(), &computer);
        const Texts drives = ChildTexts(computer);
        ASSERT_GE(drives.size(), 2u);
        // Only the first two drives are checked by name. Every drive must be exactly a letter, a
        // colon and a backslash.
        EXPECT_EQ(Texts(drives.begin(), drives.begin() + 2), (Texts{L"C:\\", L"D:\\"}));
        for (const auto& drive : drives) {
            EXPECT_TRUE(drive.size() == 3 && drive.substr(1) == L":\\") << WideToUtf8(drive);
        }

        // The listing is taken when an item opens: a folder made after the
        // dialog opened is there.
        ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\Made Later"));
        // The first child is C:\, as the check above requires.
        QTreeWidgetItem& drive = *computer.child(0);
        QTreeWidgetItem* data = OpenTo(tree, drive, L"Quillon Data");
        ASSERT_NE(data, nullptr);
        EXPECT_NE(Child(drive, L"Made Later"), nullptr);
        QTreeWidgetItem* beta = OpenTo(tree, *data, L"Beta");
        // "alpha" before "Beta" means the order is not plain code-unit order, in which 'B' (66)
        // sorts before 'a' (97).
        EXPECT_EQ(ChildTexts(*data), (Texts{L"alpha", L"Beta"}));  // no hidden folder, no file
        ASSERT_NE(beta, nullptr);

        // Each change of the current item is heard, but the Computer item being current at opening
        // is not, and expanding items reports nothing. That yields the three "selected" entries
        // below.
        tree.setCurrentItem(&drive);
        tree.setCurrentItem(&computer);
        tree.setCurrentItem(beta);
        Ok(dialog).click();
    });
    EXPECT_EQ(result, L"C:\\Quillon Data\\Beta");
    EXPECT_EQ(events.heard, (std::vector<std::string>{"opened", "selected C:\\", "selected  (no path)",
                                                      "selected C:\\Quillon Data\\Beta"}));
}

TEST_F(QtFolderDialogTest, ARootedTreeShowsOnlyTheRootAndTheFoldersBelowIt) {
    RecordingEvents events;
    events.whenOpened = [](ui::FolderBrowseDialog& dialog) {
        // The first two calls must not change the selection or report anything. The third differs
        // in case and trailing separator and names a hidden folder, yet it still selects Secret
        // and is reported in the tree's spelling.
        dialog.SelectFolder(L"C:\\Windows");                  // outside the root
        dialog.SelectFolder(L"C:\\Quillon Data\\Missing");    // not there
        dialog.SelectFolder(L"c:\\quillon data\\secret\\");   // hidden, but asked for
    };
    // The root is given with a trailing separator, but OK returns it without one, and the root
    // item shows only its last element.
    const auto result = Run(Request(L"C:\\Quillon Data\\"), events, [](QWidget& dialog) {
        QTreeWidget& tree = Tree(dialog);
        ASSERT_EQ(tree.topLevelItemCount(), 1);
        QTreeWidgetItem& root = *tree.topLevelItem(0);
        EXPECT_EQ(root.text(0), QStringLiteral("Quillon Data"));
        EXPECT_EQ(ChildTexts(root), (Texts{L"alpha", L"Beta", L"Secret"}));
        EXPECT_EQ(Chain(tree.currentItem()), (Texts{L"Quillon Data", L"Secret"}));
        tree.setCurrentItem(&root);
        Ok(dialog).click();
    });
    EXPECT_EQ(result, L"C:\\Quillon Data");
    EXPECT_EQ(events.heard, (std::vector<std::string>{"opened", "selected C:\\Quillon Data\\Secret",
                                                      "selected C:\\Quillon Data"}));
}

// ---------------------------------------------------------------- the logic's operations

TEST_F(QtFolderDialogTest, TheLogicsProposalIsShownSelectedAndOkReturnsIt) {
    const std::wstring proposal = L"C:\\Quillon Data\\alpha\\deep";
    RecordingEvents events;
    events.whenOpened = [&proposal](ui::FolderBrowseDialog& dialog) {
        // The selection is asked for in another case, yet the report below uses the tree's
        // spelling. SetEditText reports nothing.
        dialog.SelectFolder(L"C:\\QUILLON DATA\\Alpha\\Deep");
        dialog.SetEditText(proposal);
    };
    const auto result = Run(Request(std::nullopt, true), events, [&proposal](QWidget& dialog) {
        QTreeWidgetItem* current = Tree(dialog).currentItem();
        EXPECT_EQ(Chain(current), (Texts{L"Computer", L"C:\\", L"Quillon Data", L"alpha", L"deep"}));
        // Every item from the selection up to the top must be open, so the selection is visible.
        for (const QTreeWidgetItem* item = current; item != nullptr; item = item->parent()) {
            EXPECT_TRUE(item->isExpanded()) << item->text(0).toStdString();
        }
        QLineEdit& edit = Edit(dialog);
        EXPECT_EQ(edit.text().toStdWString(), proposal);
        EXPECT_EQ(edit.selectedText(), edit.text());
        Ok(dialog).click();
    });
    EXPECT_EQ(result, proposal);
    // The edit text names an existing folder, so OK returns it without asking the logic; no
    // "unresolved" entry appears.
    EXPECT_EQ(events.heard, (std::vector<std::string>{"opened", "selected " + WideToUtf8(proposal)}));
}

struct TypedCase {
    // Object names are not used here; SCOPED_TRACE takes this name.
    const char* name;
    std::optional<std::wstring> root;
    std::wstring typed;
    // The folder OK returns; nullopt when the text is left to the logic,
    // which here refuses it.
    std::optional<std::wstring> returned;
};

TEST_F(QtFolderDialogTest, TypedTextNamingAFolderOfTheTreeIsReturnedAndOtherTextGoesToTheLogic) {
    // The cases fix these rules. Typed text keeps its own case and loses a trailing separator, so
    // "c:\quillon data\beta\" gives "c:\quillon data\beta". A bare drive gains its separator. A
    // ".." that climbs out of the root is refused even though the text starts with the root.
    // Relative text is refused.
    const std::vector<TypedCase> cases{
        {"existing folder, any case", std::nullopt, L"c:\\quillon data\\beta\\", L"c:\\quillon data\\beta"},
        {"a bare drive names its root", std::nullopt, L"C:", L"C:\\"},
        {"inside the root", L"C:\\Quillon Data", L"C:\\Quillon Data\\alpha", L"C:\\Quillon Data\\alpha"},
        {"outside the root", L"C:\\Quillon Data", L"C:\\Windows", std::nullopt},
        {"climbing out of the root", L"C:\\Quillon Data", L"C:\\Quillon Data\\..\\Windows", std::nullopt},
        {"missing folder", std::nullopt, L"C:\\Quillon Data\\New", std::nullopt},
        {"relative text", std::nullopt, L"Quillon Data", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingEvents events;
        bool stayedOpen = false;
        // When the logic refuses, OK leaves the dialog open and act closes it, which ends with no
        // folder. That is why returned is nullopt for those cases.
        const auto result = Run(Request(c.root, true), events, [&c, &stayedOpen](QWidget& dialog) {
            Edit(dialog).setText(QString::fromStdWString(c.typed));
            Ok(dialog).click();
            stayedOpen = dialog.isVisible();
            if (stayedOpen) dialog.close();
        });
        EXPECT_EQ(result, c.returned);
        EXPECT_EQ(stayedOpen, !c.returned);
        // Each case has its own RecordingEvents, so the last entry belongs to this case alone.
        const bool heardUnresolved = events.heard.back() == "unresolved " + WideToUtf8(c.typed);
        EXPECT_EQ(heardUnresolved, !c.returned);
    }
}

TEST_F(QtFolderDialogTest, UnresolvedTextKeepsTheDialogOpenUntilTheLogicAcceptsIt) {
    RecordingEvents events;
    // The first OK is refused and the dialog stays open. The second is accepted, and the result is
    // the folder selected in the tree, Beta, not the typed text.
    events.answers = {false, true};
    events.whenOpened = [](ui::FolderBrowseDialog& dialog) { dialog.SelectFolder(L"C:\\Quillon Data\\Beta"); };
    const auto result = Run(Request(std::nullopt, true), events, [](QWidget& dialog) {
        Edit(dialog).setText(QStringLiteral("Carpentix 7"));
        Ok(dialog).click();
        EXPECT_TRUE(dialog.isVisible());
        Ok(dialog).click();
        EXPECT_FALSE(dialog.isVisible());
    });
    EXPECT_EQ(result, L"C:\\Quillon Data\\Beta");
    EXPECT_EQ(events.heard, (std::vector<std::string>{"opened", "selected C:\\Quillon Data\\Beta",
                                                      "unresolved Carpentix 7", "unresolved Carpentix 7"}));
}

TEST_F(QtFolderDialogTest, DisabledOkNeitherClicksNorAnswersEnter) {
    RecordingEvents events;
    // OK is disabled from within OnOpened, before act runs.
    events.whenOpened = [](ui::FolderBrowseDialog& dialog) { dialog.EnableOk(false); };
    const auto result = Run(Request(), events, [&events](QWidget& dialog) {
        EXPECT_FALSE(Ok(dialog).isEnabled());
        // Return with OK disabled must neither close the dialog nor end it.
        Press(dialog, Qt::Key_Return);
        EXPECT_TRUE(dialog.isVisible());
        // Re-enabled through the dialog stored by OnOpened.
        events.dialog->EnableOk(true);
        EXPECT_TRUE(Ok(dialog).isEnabled());
        Press(dialog, Qt::Key_Return);
    });
    // The current item is still Computer, so OK gives an empty path, not nullopt; only cancelling
    // gives nullopt.
    EXPECT_EQ(result, L"");  // the whole computer has no path
}

// ---------------------------------------------------------------- cancelling

TEST_F(QtFolderDialogTest, CancelEscapeAndClosingGiveNoFolder) {
    // Each way must end with nullopt even though the edit text names an existing folder, and
    // without asking the logic.
    const std::vector<std::pair<const char*, std::function<void(QWidget&)>>> ways{
        {"Cancel", [](QWidget& dialog) { Part<QPushButton>(dialog, ui::kFolderCancelName)->click(); }},
        {"Escape", [](QWidget& dialog) { Press(dialog, Qt::Key_Escape); }},
        {"closed", [](QWidget& dialog) { dialog.close(); }},
    };
    for (const auto& [name, cancel] : ways) {
        SCOPED_TRACE(name);
        RecordingEvents events;
        events.whenOpened = [](ui::FolderBrowseDialog& dialog) {
            dialog.SelectFolder(L"C:\\Quillon Data");
            dialog.SetEditText(L"C:\\Quillon Data");
        };
        EXPECT_EQ(Run(Request(std::nullopt, true), events, cancel), std::nullopt);
        EXPECT_EQ(events.heard, (std::vector<std::string>{"opened", "selected C:\\Quillon Data"}));
    }
}

// ---------------------------------------------------------------- with the chooser's logic

// The real chooser proposes its sub-folder under each selection and takes
// the proposal, which does not exist yet, when OK is pressed.
TEST_F(QtFolderDialogTest, TheChooserProposesUnderTheUsersSelectionAndTakesItsProposal) {
    OkBoxes boxes;
    // The browse function runs the real Qt dialog with the chooser's request and events.
    ui::FolderChooser chooser(
        [](const ui::FolderBrowseRequest& request, ui::FolderBrowseEvents& events) {
            return Run(request, events, [](QWidget& dialog) {
                QTreeWidget& tree = Tree(dialog);
                // The chooser opens on its starting folder, with its proposal, the sub-folder name
                // under that folder, in the edit box.
                EXPECT_EQ(Chain(tree.currentItem()), (Texts{L"Computer", L"C:\\", L"Quillon Data", L"Beta"}));
                EXPECT_EQ(Edit(dialog).text(), QStringLiteral("C:\\Quillon Data\\Beta\\Carpentix 7"));
                // Selects Beta's sibling alpha; the chooser then rewrites its proposal under the
                // new selection.
                tree.setCurrentItem(Child(*tree.currentItem()->parent(), L"alpha"));
                EXPECT_EQ(Edit(dialog).text(), QStringLiteral("C:\\Quillon Data\\alpha\\Carpentix 7"));
                Ok(dialog).click();
            });
        },
        boxes);
    EXPECT_EQ(chooser.Run(L"Choose", L"C:\\Quillon Data\\Beta", L"Carpentix 7"),
              L"C:\\Quillon Data\\alpha\\Carpentix 7");
    // Taking a folder that does not exist yet must not show any message box.
    EXPECT_TRUE(boxes.shown.empty());
}

}  // namespace
