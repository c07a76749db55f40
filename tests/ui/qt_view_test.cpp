// The Qt view on Qt's offscreen platform: real message boxes and a real frame
// window, answered by finding them among the top-level widgets and pressing
// their buttons, as a user would.

#include "ui/qt/qt_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QButtonGroup>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QImage>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "app/install_state.h"
#include "app/texts.h"
#include "tests/support/machine_fixture.h"
#include "tests/ui/qt_view_fixture.h"
#include "platform/dialog_template.h"
#include "ui/dialog_units.h"
#include "ui/pages.h"

namespace {

using qt_view_test::WhenShown;
using app::MessageButtons;
using app::MessageIcon;
using app::MessageResult;

// Shorthand for WhenShown with no filter, so any visible QMessageBox is taken. It must be called
// before the call that shows the box, because ShowMessageBox blocks until the box is answered, and
// only the poll timer registered here can answer it.
void WhenBoxShows(std::function<void(QMessageBox&)> act) { WhenShown<QMessageBox>(std::move(act)); }

// An empty subclass, so TEST_F files these tests under QtViewTest while they get the fixture's
// offscreen platform, machine setup and view.
class QtViewTest : public qt_view_test::QtViewFixture {};

TEST_F(QtViewTest, ShowsTheBoxWithItsCaptionTextIconAndButtons) {
    app::MessageBoxRequest request;
    // The text uses CRLF line ends, and the box is expected to show LF only, so the view turns
    // each "\r\n" into "\n".
    request.text = L"You should close 'Carpentix' before continuing Installation.\r\nPress Retry when done.";
    request.caption = L"Installer \u2013 Carpentix 7.10p";
    request.icon = MessageIcon::Warning;
    request.buttons = MessageButtons::RetryCancel;

    // The screenshot goes one level above the machine directory, beside it rather than inside it.
    const std::string shot = (machineDirectory().parent_path() / "ui-message-box.png").string();
    // Capturing shot by reference works because ShowMessageBox below does not return until this
    // callback has clicked a button, so shot is still alive when the callback runs.
    WhenBoxShows([&shot](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8("Installer – Carpentix 7.10p"));
        EXPECT_EQ(box.text(),
                  QStringLiteral("You should close 'Carpentix' before continuing Installation.\nPress Retry when done."));
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Retry | QMessageBox::Cancel);
        // The request sets no defaultButton, and Retry, the first button of RetryCancel, is
        // expected to be preselected.
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Retry));
        EXPECT_EQ(box.layoutDirection(), Qt::LeftToRight);
        // grab renders the box offscreen, and the result of save is checked, so a failed write
        // fails the test.
        EXPECT_TRUE(box.grab().save(QString::fromStdString(shot)));
        box.button(QMessageBox::Retry)->click();
    });
    // The modal box runs its own event loop, and the poll timer registered above fires inside it.
    EXPECT_EQ(view.ShowMessageBox(request), MessageResult::Retry);
}

TEST_F(QtViewTest, EachKindOfBoxHasItsIconButtonsAndPreselectionAndAnswersThePressedButton) {
    struct Case {
        MessageIcon icon;
        MessageButtons buttons;
        // A zero-based index into the buttons of the kind. For example, YesNo with 1 preselects
        // No, YesNoCancel with 2 preselects Cancel, and 5 on the three buttons of AbortRetryIgnore
        // falls back to Abort.
        int defaultButton;
        QMessageBox::Icon expectedIcon;
        QMessageBox::StandardButtons expectedButtons;
        QMessageBox::StandardButton expectedDefault;
        // The button the callback clicks; expected is the MessageResult that ShowMessageBox must
        // then return.
        QMessageBox::StandardButton press;
        MessageResult expected;
    };
    const Case cases[] = {
        {MessageIcon::Question, MessageButtons::YesNo, 1, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::No, QMessageBox::Yes, MessageResult::Yes},
        {MessageIcon::Error, MessageButtons::Ok, 0, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Ok, MessageResult::Ok},
        {MessageIcon::Information, MessageButtons::OkCancel, 1, QMessageBox::Information,
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Ok, MessageResult::Ok},
        {MessageIcon::None, MessageButtons::YesNoCancel, 2, QMessageBox::NoIcon,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::No,
         MessageResult::No},
        // An index past the buttons preselects the first.
        {MessageIcon::Warning, MessageButtons::AbortRetryIgnore, 5, QMessageBox::Warning,
         QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, QMessageBox::Abort, QMessageBox::Ignore,
         MessageResult::Ignore},
    };
    // Each case registers a fresh timer before its own ShowMessageBox, because the previous timer
    // deleted itself once it had acted.
    for (const Case& c : cases) {
        // Failures are tagged with the integer value of the buttons enum, so a failing case can be
        // told apart.
        SCOPED_TRACE(static_cast<int>(c.buttons));
        app::MessageBoxRequest request;
        request.text = L"text";
        request.caption = L"caption";
        request.icon = c.icon;
        request.buttons = c.buttons;
        request.defaultButton = c.defaultButton;
        // c is captured by reference; it lives in cases for the whole loop, and the callback runs
        // before ShowMessageBox returns.
        WhenBoxShows([&c](QMessageBox& box) {
            EXPECT_EQ(box.icon(), c.expectedIcon);
            EXPECT_EQ(box.standardButtons(), c.expectedButtons);
            EXPECT_EQ(box.defaultButton(), box.button(c.expectedDefault));
            box.button(c.press)->click();
        });
        EXPECT_EQ(view.ShowMessageBox(request), c.expected);
    }
}

// With no caption set, the title is expected to be "Error" for the Error icon. The buttons are
// left unset, and an Ok button is expected.
TEST_F(QtViewTest, WithoutCaptionTheSystemDefaultIsShownAndRightToLeftIsHonoured) {
    app::MessageBoxRequest request;
    request.text = L"\u05e9\u05dc\u05d5\u05dd";
    request.icon = MessageIcon::Error;
    // rightToLeftReading must show up as Qt::RightToLeft on the box, where the other tests expect
    // LeftToRight.
    request.rightToLeftReading = true;
    WhenBoxShows([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Error"));
        EXPECT_EQ(box.text(), QString::fromUtf8("שלום"));
        EXPECT_EQ(box.layoutDirection(), Qt::RightToLeft);
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(view.ShowMessageBox(request), MessageResult::Ok);
}

// Closing the window without pressing a button must answer Cancel when a Cancel button exists, and
// Ok when Ok is the only button.
TEST_F(QtViewTest, ClosingTheBoxAnswersCancelOrTheOnlyOk) {
    const std::pair<MessageButtons, MessageResult> cases[] = {
        {MessageButtons::RetryCancel, MessageResult::Cancel},
        {MessageButtons::YesNoCancel, MessageResult::Cancel},
        {MessageButtons::Ok, MessageResult::Ok},
    };
    for (const auto& [buttons, expected] : cases) {
        app::MessageBoxRequest request;
        request.text = L"close me";
        request.buttons = buttons;
        // close() stands for the user dismissing the window, not pressing any of its buttons.
        WhenBoxShows([](QMessageBox& box) { box.close(); });
        EXPECT_EQ(view.ShowMessageBox(request), expected);
    }
}

// ---- the frame ----

class Logic : public ui::FrameEvents {
public:
    // Records every event as a string in arrival order, so a test can compare the whole sequence
    // at once. It holds the view so it can end the frame.
    explicit Logic(ui::View& view) : view_(view) {}
    void OnCommand(int command) override {
        received.push_back("command " + std::to_string(command));
        // Command 2 ends the frame with 7, which RunFrame returns. In the tests below, closing the
        // frame shows up as "command 2", so a close request always ends the run.
        if (command == 2) view_.EndFrame(7);
    }
    void OnSystemCommand(int command) override { received.push_back("system " + std::to_string(command)); }
    void OnControlEvent(ui::ControlRef control, ui::ControlEvent event) override {
        // Indexed by the integer value of the event, so the order of the names must match the
        // order of ui::ControlEvent.
        static constexpr const char* kNames[] = {"clicked", "selection-changed", "text-changed"};
        received.push_back("page" + std::to_string(control.window) + "." + std::to_string(control.id) + " " +
                           kNames[static_cast<int>(event)]);
        // The optional hook runs after the event is recorded, so anything it causes is recorded
        // after the event itself.
        if (onControlEvent) onControlEvent(control, event);
    }
    std::vector<std::string> received;
    std::function<void(ui::ControlRef, ui::ControlEvent)> onControlEvent;

private:
    // A reference, so a Logic must not outlive the view it was given.
    ui::View& view_;
};

// The frame is told apart from other QDialogs by its object name; the About box is named "about".
bool IsFrame(QDialog& dialog) { return dialog.objectName() == QStringLiteral("frame"); }

// Ignores visibility, so the frame can be found before RunFrame shows it.
QDialog* FrameWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && IsFrame(*dialog)) return dialog;
    }
    return nullptr;
}

// A page is a descendant of the frame named "page" plus its number, for example "page4". The
// result is nullptr when there is no frame or the page was never created.
QWidget* PageWindow(int page) {
    QDialog* frame = FrameWindow();
    return frame == nullptr ? nullptr : frame->findChild<QWidget*>(QStringLiteral("page") + QString::number(page));
}

// The widget the page's layout made for control `id`; nullptr when there is
// none of that kind.
template <typename Widget>
Widget* BuiltControl(int page, int id) {
    QWidget* window = PageWindow(page);
    // Searches direct children only, by the decimal id. Because findChild also filters by type, a
    // child of that name but of another widget class yields nullptr.
    return window == nullptr ? nullptr : window->findChild<Widget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

// sendEvent delivers the press and the release synchronously, without the queue or focus, so the
// widget has handled both before this returns, even in a window that is not active. text carries
// the typed character and stays empty for navigation keys.
void SendKey(QWidget& widget, Qt::Key key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &release);
}

TEST_F(QtViewTest, TheFrameRunsUntilTheLogicEndsItAndReportsButtonsMenuAndClose) {
    view.SetCaption(L"Installer \u2013 Carpentix 7.10p");
    // 132 is the layout the page is built from; creating the same page a second time is refused.
    ASSERT_TRUE(view.CreatePage(0, 132));
    EXPECT_FALSE(view.CreatePage(0, 132));
    // kWholeWindow addresses the page window itself. The rect reads back exactly, while page 3,
    // which was never created, gives nullopt.
    view.MoveControl({0, ui::kWholeWindow}, {64, 0, 410, 182});
    EXPECT_EQ(view.ControlRect({0, ui::kWholeWindow}), (ui::Rect{64, 0, 410, 182}));
    EXPECT_EQ(view.ControlRect({3, ui::kWholeWindow}), std::nullopt);
    view.ShowPage(0, true);
    view.AppendSystemMenuSeparator();
    view.SetSystemMenuEntry(16, L"&About 'Installer'");
    // Setting the same command twice; the search in the callback below looks for the text of the
    // later call.
    view.SetSystemMenuEntry(16, L"&About 'Installer'...");

    // Controls are the frame's children named by their id, made from its
    // layout.
    QDialog* frame = FrameWindow();
    ASSERT_NE(frame, nullptr);
    // The frame's own buttons are its direct children named by id, and "1" is the one clicked as
    // Next below.
    auto* next = frame->findChild<QPushButton*>(QStringLiteral("1"), Qt::FindDirectChildrenOnly);
    ASSERT_NE(next, nullptr);
    view.SetControlText({ui::kFrameWindow, 1}, L"Next >>");
    // Disabled and then re-enabled, so the click in the callback still goes through, since a
    // disabled QPushButton ignores click().
    view.EnableControl({ui::kFrameWindow, 1}, false);
    EXPECT_FALSE(view.IsControlEnabled({ui::kFrameWindow, 1}));
    view.EnableControl({ui::kFrameWindow, 1}, true);
    view.SetDefaultButton(1);
    // The rect set here reads back unchanged, which shows that MoveControl and ControlRect work in
    // the same units.
    view.MoveControl({ui::kFrameWindow, 1}, {184, 157, 272, 176});
    EXPECT_EQ(next->text(), QStringLiteral("Next >>"));
    EXPECT_TRUE(next->isDefault());
    EXPECT_EQ(view.ControlRect({ui::kFrameWindow, 1}), (ui::Rect{184, 157, 272, 176}));

    Logic logic(view);
    // IsFrame makes sure only the frame, and no other QDialog, triggers the callback.
    WhenShown<QDialog>(
        [next](QDialog& shown) {
            EXPECT_EQ(shown.windowTitle(), QString::fromUtf8("Installer – Carpentix 7.10p"));
            // Reported to the logic as "command 1".
            next->click();
            // The system menu may be a child of the frame or a top-level widget of its own, so the
            // top-level widgets are scanned as a fallback; the last QMenu found wins.
            QMenu* menu = shown.findChild<QMenu*>();
            if (menu == nullptr) {
                for (QWidget* widget : QApplication::topLevelWidgets()) {
                    if (auto* found = qobject_cast<QMenu*>(widget)) menu = found;
                }
            }
            ASSERT_NE(menu, nullptr);
            QAction* about = nullptr;
            for (QAction* action : menu->actions()) {
                if (action->text() == QStringLiteral("&About 'Installer'...")) about = action;
            }
            ASSERT_NE(about, nullptr);
            // Reported to the logic as "system 16".
            about->trigger();
            shown.close();  // the close request goes to the logic, which ends the run
        },
        IsFrame);
    // Blocks in the frame's event loop until the logic calls EndFrame(7).
    EXPECT_EQ(view.RunFrame(logic), 7);
    EXPECT_EQ(logic.received, (std::vector<std::string>{"command 1", "system 16", "command 2"}));
}

// The controls of pages as the View reads and sets them: the child widgets
// named by their ids, each answering for its own kind of state only.
TEST_F(QtViewTest, PageControlsReadBackWhatWasSetAndMissingOnesAnswerSoundly) {
    // Each page is built from the layout that ui::PageDialog picks for it.
    for (int page : {ui::kStartPage, ui::kModePage, ui::kFolderPage, ui::kInstallPage}) {
        ASSERT_TRUE(view.CreatePage(page, ui::PageDialog(page)));
    }
    auto* languages = BuiltControl<QComboBox>(ui::kStartPage, 1023);
    auto* quick = BuiltControl<QRadioButton>(ui::kModePage, 1018);
    auto* custom = BuiltControl<QRadioButton>(ui::kModePage, 1019);
    auto* folder = BuiltControl<QLineEdit>(ui::kFolderPage, 1007);
    auto* log = BuiltControl<QPlainTextEdit>(ui::kInstallPage, 1015);
    auto* bar = BuiltControl<QProgressBar>(ui::kInstallPage, 1014);
    ASSERT_TRUE(languages && quick && custom && folder && log && bar);

    // The expected values show that data of -4 is stored as -1, and that new items leave nothing
    // selected.
    view.SetListItems({0, 1023}, {{L"Fran\u00e7ais", 0}, {L"English", 1}, {L"Deutsch", -4}});
    EXPECT_EQ(languages->count(), 3);
    EXPECT_EQ(languages->itemText(0), QString::fromUtf8("Français"));
    EXPECT_EQ(languages->itemData(1).toInt(), 1);
    EXPECT_EQ(languages->itemData(2).toInt(), -1);
    EXPECT_EQ(view.SelectedItem({0, 1023}), -1);
    view.SelectItem({0, 1023}, 2);
    EXPECT_EQ(view.SelectedItem({0, 1023}), 2);
    EXPECT_EQ(view.ControlText({0, 1023}), L"Deutsch");
    // Index 3 is past the three items, so the selection is cleared to -1 rather than kept.
    view.SelectItem({0, 1023}, 3);
    EXPECT_EQ(view.SelectedItem({0, 1023}), -1);
    view.SelectItem({0, 1023}, 0);
    // Replacing the items clears the selection, even though item 0 had just been selected.
    view.SetListItems({0, 1023}, {{L"English", 1}});
    EXPECT_EQ(view.SelectedItem({0, 1023}), -1);

    // The options form an exclusive group; setting one state touches that
    // button only, and a set one can be cleared.
    view.SetChecked({1, 1018}, true);
    // 1018 is still checked after 1019 is checked, though the two share an exclusive group, so
    // SetChecked changes only the button it names.
    view.SetChecked({1, 1019}, true);
    EXPECT_TRUE(view.IsChecked({1, 1018}));
    EXPECT_TRUE(view.IsChecked({1, 1019}));
    // The exclusive group would not let its checked button be unchecked through setChecked(false),
    // yet the view clears it.
    view.SetChecked({1, 1018}, false);
    EXPECT_FALSE(view.IsChecked({1, 1018}));
    ASSERT_NE(quick->group(), nullptr);
    EXPECT_TRUE(quick->group()->exclusive());
    EXPECT_EQ(custom->group(), quick->group());

    view.SetControlText({2, 1007}, L"C:\\Program Files (x86)\\Quillon");
    EXPECT_EQ(folder->text(), QStringLiteral("C:\\Program Files (x86)\\Quillon"));
    EXPECT_EQ(view.ControlText({2, 1007}), L"C:\\Program Files (x86)\\Quillon");
    // The widget holds LF line ends, while ControlText gives back CRLF, so the conversion runs in
    // both directions.
    view.SetControlText({4, 1015}, L"Copying File a...\r\nCopying File b...");
    EXPECT_EQ(log->toPlainText(), QStringLiteral("Copying File a...\nCopying File b..."));
    EXPECT_EQ(view.ControlText({4, 1015}), L"Copying File a...\r\nCopying File b...");

    EXPECT_EQ(view.Progress({4, 1014}), 0);
    view.SetProgress({4, 1014}, 35);
    EXPECT_EQ(bar->value(), 35);
    EXPECT_EQ(view.Progress({4, 1014}), 35);
    // 180 is clamped to the bar's maximum; with no range set here, it reads back as 100.
    view.SetProgress({4, 1014}, 180);
    EXPECT_EQ(view.Progress({4, 1014}), 100);

    // Missing controls, and controls without that kind of state.
    const ui::ControlRef missing{3, 1011};
    view.SetChecked(missing, true);
    view.SetListItems(missing, {{L"x", 0}});
    view.SelectItem(missing, 0);
    view.SetProgress(missing, 50);
    EXPECT_EQ(view.ControlText(missing), L"");
    EXPECT_FALSE(view.IsChecked(missing));
    EXPECT_EQ(view.SelectedItem(missing), -1);
    EXPECT_EQ(view.Progress(missing), 0);
    // A line edit has no checked state, a radio button has no selection and a combo box has no
    // progress, so each gives the empty answer.
    view.SetChecked({2, 1007}, true);
    EXPECT_FALSE(view.IsChecked({2, 1007}));
    EXPECT_EQ(view.SelectedItem({1, 1018}), -1);
    EXPECT_EQ(view.Progress({0, 1023}), 0);
}

// While the frame runs, the user's clicks, choices and typing on a page's
// controls reach the logic, and only those: what the logic sets through the
// View is not reported back. Long work inside a handler keeps the window
// alive through PumpMessages, on the same thread.
TEST_F(QtViewTest, TheUsersActionsOnPageControlsReachTheLogicAndPumpingRunsWaitingWork) {
    for (int page : {ui::kStartPage, ui::kFolderPage, ui::kShortcutPage}) {
        ASSERT_TRUE(view.CreatePage(page, ui::PageDialog(page)));
    }
    auto* menu = BuiltControl<QCheckBox>(ui::kShortcutPage, 1011);
    auto* browse = BuiltControl<QPushButton>(ui::kFolderPage, 1006);
    auto* languages = BuiltControl<QComboBox>(ui::kStartPage, 1023);
    auto* folder = BuiltControl<QLineEdit>(ui::kFolderPage, 1007);
    ASSERT_TRUE(menu && browse && languages && folder);
    // A button whose name is not a numeric id; its click must not be reported, and the expected
    // list indeed has no entry for it.
    auto* unnamed = new QPushButton(PageWindow(ui::kFolderPage));
    unnamed->setObjectName(QStringLiteral("helper"));
    view.SetListItems({0, 1023}, {{L"Fran\u00e7ais", 0}, {L"English", 1}});
    view.SelectItem({0, 1023}, 0);

    Logic logic(view);
    bool pumped = false;
    // Only the checkbox click runs the work below; every other event is merely recorded.
    logic.onControlEvent = [&](ui::ControlRef control, ui::ControlEvent event) {
        if (control != ui::ControlRef{3, 1011} || event != ui::ControlEvent::Clicked) return;
        // Work the window must not wait for, then long work that pumps.
        bool ran = false;
        // The queued call waits in the event queue, so ran is still false here. PumpMessages runs
        // waiting events on this same thread, which sets ran before the handler returns.
        QMetaObject::invokeMethod(qApp, [&ran] { ran = true; }, Qt::QueuedConnection);
        EXPECT_FALSE(ran);
        view.PumpMessages();
        pumped = ran;
    };
    WhenShown<QDialog>(
        [&](QDialog& shown) {
            // Set by the logic: not the user's doing, so not reported.
            view.SetChecked({3, 1011}, false);
            // Both selections go through the view, so neither is reported; the selection is back
            // on item 0 before the user's key press.
            view.SelectItem({0, 1023}, 1);
            view.SelectItem({0, 1023}, 0);
            // The user's End and x below extend this text to "C:\Appsx".
            view.SetControlText({2, 1007}, L"C:\\Apps");
            // The user's doing.
            menu->click();
            browse->click();
            unnamed->click();
            // Down moves from item 0 to item 1: one selection-changed event, and a final selection
            // of 1.
            SendKey(*languages, Qt::Key_Down);
            // End only moves the cursor, so it raises no text event; the x that follows is
            // appended and raises the one text-changed event.
            SendKey(*folder, Qt::Key_End);
            SendKey(*folder, Qt::Key_X, QStringLiteral("x"));
            // Arrives at the logic as command 2, which ends the run with 7.
            shown.close();
        },
        IsFrame);
    EXPECT_EQ(view.RunFrame(logic), 7);
    // One entry per user action that changes something, in the order the actions were taken, with
    // the close last.
    EXPECT_EQ(logic.received,
              (std::vector<std::string>{"page3.1011 clicked", "page2.1006 clicked", "page0.1023 selection-changed",
                                        "page2.1007 text-changed", "command 2"}));
    EXPECT_TRUE(pumped);
    EXPECT_TRUE(view.IsChecked({3, 1011}));
    EXPECT_EQ(view.SelectedItem({0, 1023}), 1);
    EXPECT_EQ(view.ControlText({2, 1007}), L"C:\\Appsx");
}

// The operations the pages call that Qt makes simple, on the widgets that
// stand for the controls.
TEST_F(QtViewTest, SimpleControlOperationsActOnTheirWidgets) {
    for (int page : {ui::kFolderPage, ui::kInstallPage}) ASSERT_TRUE(view.CreatePage(page, ui::PageDialog(page)));
    auto* folder = BuiltControl<QLineEdit>(ui::kFolderPage, 1007);
    auto* log = BuiltControl<QPlainTextEdit>(ui::kInstallPage, 1015);
    auto* bar = BuiltControl<QProgressBar>(ui::kInstallPage, 1014);
    auto* status = BuiltControl<QLabel>(ui::kInstallPage, 1003);
    ASSERT_TRUE(folder && log && bar && status);
    const ui::ControlRef logRef{4, 1015};

    // The page is never shown. IsControlVisible nonetheless reads true after the control is shown
    // again, so it reports the control's own shown state, not whether it is on screen.
    view.ShowControl({4, 1014}, false);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(view.IsControlVisible({4, 1014}));
    view.ShowControl({4, 1014}, true);
    EXPECT_TRUE(view.IsControlVisible({4, 1014}));
    // 1099 is not a control of the page, so the answer is false.
    EXPECT_FALSE(view.IsControlVisible({4, 1099}));

    view.SetReadOnly({2, 1007}, true);
    EXPECT_TRUE(folder->isReadOnly());
    view.SetTextLimit({2, 1007}, 260);
    EXPECT_EQ(folder->maxLength(), 260);
    view.SetControlText({2, 1007}, L"C:\\Apps");
    // Selects the whole text, so the selected text equals everything set above.
    view.FocusWithTextSelected({2, 1007});
    EXPECT_EQ(folder->selectedText(), QStringLiteral("C:\\Apps"));

    // The CRLF becomes LF, and the second append continues on the same line, giving
    // "...OK\nCopying File".
    view.AppendText(logRef, L"Preparing Installation...OK\r\n");
    view.AppendText(logRef, L"Copying File");
    EXPECT_EQ(log->toPlainText(), QStringLiteral("Preparing Installation...OK\nCopying File"));
    // Appends leave no undo history.
    EXPECT_FALSE(log->document()->isUndoAvailable());
    view.ScrollToTop(logRef);

    view.SetProgressRange({4, 1014}, 0, 10);
    view.SetProgress({4, 1014}, 50);
    // With the range 0 to 10, a request for 50 is clamped to 10.
    EXPECT_EQ(view.Progress({4, 1014}), 10);

    // The width is the horizontal advance, in pixels, of the text in the control's own font; a
    // control that does not exist measures 0.
    EXPECT_EQ(view.TextWidth(logRef, L"WWW"), QFontMetrics(log->font()).horizontalAdvance(QStringLiteral("WWW")));
    EXPECT_GT(view.TextWidth(logRef, L"WWW"), view.TextWidth(logRef, L"iii"));
    EXPECT_EQ(view.TextWidth({4, 1099}, L"WWW"), 0);
    // Narrowed to 160 pixels, so the long path cannot fit and must be shortened.
    status->resize(160, 20);
    const std::wstring copying = L"Copying File  \"C:\\Program Files (x86)\\Quillon\\Carpentix 7\\Lang\\de.dat\"...";
    // The expectations call for a shorter text that keeps its tail, ending in the file name, quote
    // and dots, and that fits the label's client width.
    view.SetPathText({4, 1003}, copying);
    const std::wstring shown = view.ControlText({4, 1003});
    EXPECT_LT(shown.size(), copying.size());
    EXPECT_TRUE(shown.ends_with(L"\\de.dat\"...")) << status->text().toStdString();
    EXPECT_LE(view.TextWidth({4, 1003}, shown), view.ClientWidth({4, 1003}));

    // Shown through Qt's override cursor. After one true and one false, no override remains, so
    // the two calls must be paired.
    view.SetWaitCursor(true);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    view.SetWaitCursor(false);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    view.Beep();
}

// On opening, selects the folder held in initial; on each change of selection, copies the folder
// into the edit field; any unresolved text is accepted.
class RecordingChooser : public ui::FolderBrowseEvents {
public:
    std::wstring initial;
    std::vector<std::string> heard;
    void OnOpened(ui::FolderBrowseDialog& dialog) override {
        heard.push_back("opened");
        dialog.SelectFolder(initial);
    }
    void OnSelectionChanged(ui::FolderBrowseDialog& dialog, const std::wstring& folder, bool) override {
        heard.push_back("selected");
        dialog.SetEditText(folder);
    }
    bool OnUnresolvedText(ui::FolderBrowseDialog&, const std::wstring&) override { return true; }
};

// The About box is dialog 100 as laid out, with the logic's texts in place
// of the layout's and its caption; its OK button closes it.
TEST_F(QtViewTest, TheAboutBoxIsBuiltFromItsLayoutWithTheLogicsTexts) {
    ui::AboutBox about;
    about.caption = L"About 'Installer'";
    about.texts = {{1, L"Fertig"}, {1019, L"Carpentix 7.10p"}, {1020, L"Copyright \u00a9 Quillon"}};
    // The layout of dialog 100 gives the expected size of the box and, in the second run, its
    // title.
    const platform::DialogTemplate layout = *platform::LoadDialogTemplate(nullptr, 100);
    bool shown = false;
    WhenShown<QDialog>(
        [&](QDialog& box) {
            shown = true;
            EXPECT_EQ(box.windowTitle(), QStringLiteral("About 'Installer'"));
            // The layout's rect is in dialog units and is converted to pixels; the box must have
            // its width (right - left) and height (bottom - top).
            const ui::Rect size = ui::DialogToPixels(layout.rect);
            EXPECT_EQ(box.size(), QSize(size.right - size.left, size.bottom - size.top));
            auto* name = box.findChild<QLabel*>(QStringLiteral("1019"), Qt::FindDirectChildrenOnly);
            auto* copyright = box.findChild<QLabel*>(QStringLiteral("1020"), Qt::FindDirectChildrenOnly);
            auto* ok = box.findChild<QPushButton*>(QStringLiteral("1"), Qt::FindDirectChildrenOnly);
            ASSERT_TRUE(name != nullptr && copyright != nullptr && ok != nullptr);
            EXPECT_EQ(name->text(), QStringLiteral("Carpentix 7.10p"));
            EXPECT_EQ(copyright->text(), QString::fromUtf8("Copyright © Quillon"));
            EXPECT_EQ(ok->text(), QStringLiteral("Fertig"));
            EXPECT_TRUE(ok->isDefault());
            // The icon and the maker's contact lines show what the layout holds.
            int pictures = 0;
            QStringList lines;
            // Among the direct-child labels, those with a pixmap count as pictures. Unnamed ones
            // are text lines from the layout; the labels named by id carry the logic's texts and
            // are skipped.
            for (QLabel* label : box.findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (!label->pixmap().isNull()) ++pictures;
                else if (label->objectName().isEmpty()) lines.append(label->text());
            }
            EXPECT_EQ(pictures, 1);
            EXPECT_EQ(lines.size(), 5) << lines.join(QStringLiteral(" | ")).toStdString();
            // Return on the default OK button closes the box.
            SendKey(*ok, Qt::Key_Return);
        },
        [](QDialog& dialog) { return dialog.objectName() == QStringLiteral("about"); });
    // Blocks until the box is closed; shown then proves the callback ran.
    view.RunAboutBox(about);
    EXPECT_TRUE(shown);

    // An empty caption keeps the layout's own.
    about.caption.clear();
    WhenShown<QDialog>(
        [&](QDialog& box) {
            EXPECT_EQ(box.windowTitle().toStdWString(), layout.title);
            box.findChild<QPushButton*>(QStringLiteral("1"))->click();
        },
        [](QDialog& dialog) { return dialog.objectName() == QStringLiteral("about"); });
    view.RunAboutBox(about);
}

// Finds the menu by its object name, whether or not it is visible; the result is nullptr when the
// menu is missing or is not a QMenu.
QMenu* SystemMenuWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("systemMenu")) return qobject_cast<QMenu*>(widget);
    }
    return nullptr;
}

// Takes any visible top-level QMenu, not only the one named "systemMenu".
QMenu* OpenSystemMenu() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* menu = qobject_cast<QMenu*>(widget); menu != nullptr && menu->isVisible()) return menu;
    }
    return nullptr;
}

// Entries are matched by the command held in their action data. A missing entry records a failure
// and returns a throwaway action, so callers can trigger it without a null check.
QAction* Entry(int command) {
    for (QAction* action : SystemMenuWindow()->actions()) {
        if (action->data().toInt() == command) return action;
    }
    ADD_FAILURE() << "no system menu entry " << command;
    return new QAction(SystemMenuWindow());
}

// Renders each separator as "-" and marks each disabled entry with " (grey)", for a one-line
// comparison.
QStringList EntryTexts(const QMenu& menu) {
    QStringList texts;
    for (QAction* action : menu.actions()) {
        texts.append(action->isSeparator() ? QStringLiteral("-")
                                           : action->text() + (action->isEnabled() ? QString() : QStringLiteral(" (grey)")));
    }
    return texts;
}

class MenuLogic : public Logic {
public:
    using Logic::Logic;
    // Records each opening, so the test can count how many ways of opening the menu reached the
    // logic.
    void OnSystemMenuOpening(bool minimized) override {
        received.push_back(minimized ? "menu opening minimized" : "menu opening");
    }
};

// The frame's own system menu: the system's entries, what the logic adds,
// deletes and greys, opened by Alt+Space and by a right click on the banner
// only; its entries reach the logic and then get the system's handling.
TEST_F(QtViewTest, TheSystemMenuOpensOnAltSpaceAndTheBannerAndCarriesTheLogicsChanges) {
    view.SetCaption(L"Installer");
    view.AppendSystemMenuSeparator();
    view.SetSystemMenuEntry(16, L"&About 'Installer'...");
    view.DeleteSystemMenuEntry(0xF030);
    view.DeleteSystemMenuEntry(0xF000);
    // The expected list shows exactly one greyed entry, Restore.
    view.EnableSystemMenuEntry(0xF120, false);

    MenuLogic logic(view);
    QStringList entries;
    bool bannerOpens = false;
    bool pageAreaOpens = true;
    WhenShown<QDialog>(
        [&](QDialog& frame) {
            // If no visible menu appears, entries stays empty and the comparison after the run
            // fails.
            QTest::keyClick(&frame, Qt::Key_Space, Qt::AltModifier);
            if (QMenu* menu = OpenSystemMenu()) {
                entries = EntryTexts(*menu);
                menu->close();
            }
            // Sends a mouse context-menu event at a point in frame coordinates, closes any menu it
            // opened, and reports whether one opened.
            auto rightClickAt = [&frame](QPoint at) {
                QContextMenuEvent click(QContextMenuEvent::Mouse, at, frame.mapToGlobal(at));
                QApplication::sendEvent(&frame, &click);
                QMenu* menu = OpenSystemMenu();
                if (menu != nullptr) menu->close();
                return menu != nullptr;
            };
            const ui::Rect banner = *view.ControlRect({ui::kFrameWindow, 1005});
            // 5 pixels inside the banner's top-left corner.
            bannerOpens = rightClickAt(QPoint(banner.left + 5, banner.top + 5));
            // 20 pixels past the banner's right edge, at the same height, which lies in the page
            // area.
            pageAreaOpens = rightClickAt(QPoint(banner.right + 20, banner.top + 5));
            // Minimise goes to the logic and then minimises the window; Close
            // goes to the logic as the close request, which ends the run.
            Entry(0xF020)->trigger();
            EXPECT_TRUE(frame.windowState().testFlag(Qt::WindowMinimized));
            Entry(0xF060)->trigger();
        },
        IsFrame);
    EXPECT_EQ(view.RunFrame(logic), 7);

    EXPECT_EQ(entries.join(QChar(u'|')).toStdString(), "&Restore (grey)|&Move|Mi&nimize|-|&Close\tAlt+F4|-|&About 'Installer'...");
    EXPECT_TRUE(bannerOpens);
    EXPECT_FALSE(pageAreaOpens);
    // Two openings, one from Alt+Space and one from the banner; the click on the page area opened
    // nothing.
    EXPECT_EQ(logic.received, (std::vector<std::string>{"menu opening", "menu opening", "system 61472",
                                                        "system 61536", "command 2"}));
}

// With INSTALLER_SCREENSHOTS the view saves the frame once per page and
// state, in order, and every modal box it shows.
TEST_F(QtViewTest, ScreenshotsAreSavedOncePerStateInTheOrderTaken) {
    // The temporary folder is removed when the test ends. The "shots" subfolder inside it is not
    // created by the test.
    QTemporaryDir shots;
    const std::string folder = (shots.path() + QStringLiteral("/shots")).toStdString();
    qputenv("INSTALLER_SCREENSHOTS", QByteArray::fromStdString(folder));
    ui::QtView recording;
    // The variable is removed before anything is shown, yet the files are written, so the view
    // reads the variable when it is constructed. The fixture's own view is unaffected.
    qunsetenv("INSTALLER_SCREENSHOTS");
    for (int page : {ui::kStartPage, ui::kInstallPage}) ASSERT_TRUE(recording.CreatePage(page, ui::PageDialog(page)));
    recording.ShowPage(ui::kStartPage, true);
    // The first state is saved when events are pumped, as 001-page0.
    recording.PumpMessages();
    recording.ShowPage(ui::kStartPage, false);
    recording.ShowPage(ui::kInstallPage, true);
    recording.ShowControl({ui::kInstallPage, 1014}, true);
    recording.SetProgress({ui::kInstallPage, 1014}, 37);
    recording.AppendText({ui::kInstallPage, 1015}, L"Copying File  C:\\a.txt...");
    // Page 4 with one log line and progress 37 is saved as 002-page4-log-1-progress-37.
    recording.PumpMessages();
    recording.SetProgress({ui::kInstallPage, 1014}, 37);
    // The same progress again is no new state, so no file is added.
    recording.PumpMessages();
    recording.ShowPage(ui::kInstallPage, false);
    recording.ShowPage(ui::kStartPage, true);
    // Back on page 0, no second file appears, so a state already saved is not saved again.
    recording.PumpMessages();
    WhenBoxShows([](QMessageBox& box) { box.button(QMessageBox::Ok)->click(); });
    app::MessageBoxRequest done;
    done.text = L"Done.";
    // Saved as 003-message-box.
    recording.ShowMessageBox(done);

    // Sorted by name, so the three-digit counter gives the order in which the files were taken.
    const QStringList saved = QDir(QString::fromStdString(folder)).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(saved.join(QChar(u' ')).toStdString(), "001-page0.png 002-page4-log-1-progress-37.png 003-message-box.png");
    const QImage start(QDir(QString::fromStdString(folder)).filePath(saved.value(0)));
    EXPECT_FALSE(start.isNull());
}

}  // namespace
