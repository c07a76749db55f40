// The Qt view on Qt's offscreen platform: real message boxes and a real frame
// window, answered by finding them among the top-level widgets and pressing
// their buttons, as a user would.

#include "ui/qt/qt_view.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "app/install_state.h"
#include "app/texts.h"
#include "tests/support/machine_fixture.h"

namespace {

using app::MessageButtons;
using app::MessageIcon;
using app::MessageResult;

template <typename Widget>
Widget* FindVisibleTopLevel(const std::function<bool(Widget&)>& accept = nullptr) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* found = qobject_cast<Widget*>(widget);
        if (found != nullptr && found->isVisible() && (!accept || accept(*found))) return found;
    }
    return nullptr;
}

// Polls the event loop the view runs until a window of the kind shows, then
// acts on it. Gives up after a few seconds by closing every modal window, so
// a test that goes wrong fails instead of hanging.
template <typename Widget>
void WhenShown(std::function<void(Widget&)> act, std::function<bool(Widget&)> accept = nullptr) {
    auto* timer = new QTimer(qApp);
    auto ticks = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, ticks, act, accept] {
        if (Widget* widget = FindVisibleTopLevel<Widget>(accept)) {
            timer->stop();
            timer->deleteLater();
            act(*widget);
        } else if (++*ticks > 500) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "the window never showed";
            if (QWidget* modal = QApplication::activeModalWidget()) modal->close();
        }
    });
    timer->start(10);
}

void WhenBoxShows(std::function<void(QMessageBox&)> act) { WhenShown<QMessageBox>(std::move(act)); }

class QtViewTest : public testing_support::MachineTest {
protected:
    static void SetUpTestSuite() {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(view.EnsureApplication());
    }

    ui::QtView view;
};

TEST_F(QtViewTest, ShowsTheBoxWithItsCaptionTextIconAndButtons) {
    app::MessageBoxRequest request;
    request.text = L"You should close 'Carpentix' before continuing Installation.\r\nPress Retry when done.";
    request.caption = L"Installer \u2013 Carpentix 7.10p";
    request.icon = MessageIcon::Warning;
    request.buttons = MessageButtons::RetryCancel;

    WhenBoxShows([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QString::fromUtf8("Installer – Carpentix 7.10p"));
        EXPECT_EQ(box.text(),
                  QStringLiteral("You should close 'Carpentix' before continuing Installation.\nPress Retry when done."));
        EXPECT_EQ(box.icon(), QMessageBox::Warning);
        EXPECT_EQ(box.standardButtons(), QMessageBox::Retry | QMessageBox::Cancel);
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Retry));
        EXPECT_EQ(box.layoutDirection(), Qt::LeftToRight);
        const std::string shot = (testing_support::BuildDirectory() / "ui-message-box.png").string();
        EXPECT_TRUE(box.grab().save(QString::fromStdString(shot)));
        box.button(QMessageBox::Retry)->click();
    });
    EXPECT_EQ(view.ShowMessageBox(request), MessageResult::Retry);
}

TEST_F(QtViewTest, EachKindOfBoxHasItsIconButtonsAndPreselectionAndAnswersThePressedButton) {
    struct Case {
        MessageIcon icon;
        MessageButtons buttons;
        int defaultButton;
        QMessageBox::Icon expectedIcon;
        QMessageBox::StandardButtons expectedButtons;
        QMessageBox::StandardButton expectedDefault;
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
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.buttons));
        app::MessageBoxRequest request;
        request.text = L"text";
        request.caption = L"caption";
        request.icon = c.icon;
        request.buttons = c.buttons;
        request.defaultButton = c.defaultButton;
        WhenBoxShows([&c](QMessageBox& box) {
            EXPECT_EQ(box.icon(), c.expectedIcon);
            EXPECT_EQ(box.standardButtons(), c.expectedButtons);
            EXPECT_EQ(box.defaultButton(), box.button(c.expectedDefault));
            box.button(c.press)->click();
        });
        EXPECT_EQ(view.ShowMessageBox(request), c.expected);
    }
}

TEST_F(QtViewTest, WithoutCaptionTheSystemDefaultIsShownAndRightToLeftIsHonoured) {
    app::MessageBoxRequest request;
    request.text = L"\u05e9\u05dc\u05d5\u05dd";
    request.icon = MessageIcon::Error;
    request.rightToLeftReading = true;
    WhenBoxShows([](QMessageBox& box) {
        EXPECT_EQ(box.windowTitle(), QStringLiteral("Error"));
        EXPECT_EQ(box.text(), QString::fromUtf8("שלום"));
        EXPECT_EQ(box.layoutDirection(), Qt::RightToLeft);
        box.button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(view.ShowMessageBox(request), MessageResult::Ok);
}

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
        WhenBoxShows([](QMessageBox& box) { box.close(); });
        EXPECT_EQ(view.ShowMessageBox(request), expected);
    }
}

TEST_F(QtViewTest, RunWizardListsTheInstallationStateInAnInformationBox) {
    app::InstallState state;
    state.installKind = app::Update;
    state.installFolder = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
    WhenBoxShows([](QMessageBox& box) {
        EXPECT_EQ(box.icon(), QMessageBox::Information);
        EXPECT_EQ(box.windowTitle(), QString::fromStdWString(app::CurrentApplicationTitle()));
        const QStringList lines = box.text().split(QChar(u'\n'));
        EXPECT_EQ(lines.value(0), QStringLiteral("installKind: 2"));
        EXPECT_TRUE(lines.contains(QStringLiteral("installFolder: C:\\Program Files (x86)\\Quillon\\Carpentix 7")));
        box.button(QMessageBox::Ok)->click();
    });
    view.RunWizard(state);
}

// ---- the frame ----

class Logic : public ui::FrameEvents {
public:
    explicit Logic(ui::View& view) : view_(view) {}
    void OnCommand(int command) override {
        received.push_back("command " + std::to_string(command));
        if (command == 2) view_.EndFrame(7);
    }
    void OnSystemCommand(int command) override { received.push_back("system " + std::to_string(command)); }
    std::vector<std::string> received;

private:
    ui::View& view_;
};

bool IsFrame(QDialog& dialog) { return qobject_cast<QMessageBox*>(&dialog) == nullptr; }

TEST_F(QtViewTest, TheFrameRunsUntilTheLogicEndsItAndReportsButtonsMenuAndClose) {
    view.SetCaption(L"Installer \u2013 Carpentix 7.10p");
    ASSERT_TRUE(view.CreatePage(0, 132));
    EXPECT_FALSE(view.CreatePage(0, 132));
    view.MoveControl({0, ui::kWholeWindow}, {64, 0, 410, 182});
    EXPECT_EQ(view.ControlRect({0, ui::kWholeWindow}), (ui::Rect{64, 0, 410, 182}));
    EXPECT_EQ(view.ControlRect({3, ui::kWholeWindow}), std::nullopt);
    view.ShowPage(0, true);
    view.AppendSystemMenuSeparator();
    view.SetSystemMenuEntry(16, L"&About 'Installer'");
    view.SetSystemMenuEntry(16, L"&About 'Installer'...");

    // Controls are the frame's children named by their id; the layouts make
    // them, here the test does.
    QDialog* frame = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog != nullptr && IsFrame(*dialog)) frame = dialog;
    }
    ASSERT_NE(frame, nullptr);
    auto* next = new QPushButton(frame);
    next->setObjectName(QStringLiteral("1"));
    view.SetControlText({ui::kFrameWindow, 1}, L"Next >>");
    view.EnableControl({ui::kFrameWindow, 1}, false);
    EXPECT_FALSE(view.IsControlEnabled({ui::kFrameWindow, 1}));
    view.EnableControl({ui::kFrameWindow, 1}, true);
    view.SetDefaultButton(1);
    view.MoveControl({ui::kFrameWindow, 1}, {184, 157, 272, 176});
    EXPECT_EQ(next->text(), QStringLiteral("Next >>"));
    EXPECT_TRUE(next->isDefault());
    EXPECT_EQ(view.ControlRect({ui::kFrameWindow, 1}), (ui::Rect{184, 157, 272, 176}));

    Logic logic(view);
    WhenShown<QDialog>(
        [next](QDialog& shown) {
            EXPECT_EQ(shown.windowTitle(), QString::fromUtf8("Installer – Carpentix 7.10p"));
            next->click();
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
            about->trigger();
            shown.close();  // the close request goes to the logic, which ends the run
        },
        IsFrame);
    EXPECT_EQ(view.RunFrame(logic), 7);
    EXPECT_EQ(logic.received, (std::vector<std::string>{"command 1", "system 16", "command 2"}));
}

}  // namespace
