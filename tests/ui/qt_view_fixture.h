// A Qt view on Qt's offscreen platform over a machine of the test's own,
// for the tests of the windowed view.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QtGlobal>

#include <functional>
#include <memory>

#include "tests/support/machine_fixture.h"
#include "ui/qt/qt_view.h"

namespace qt_view_test {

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

class QtViewFixture : public testing_support::MachineTest {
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

}  // namespace qt_view_test
