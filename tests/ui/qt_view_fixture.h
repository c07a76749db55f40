// A Qt view on Qt's offscreen platform over a machine of the test's own,
// for the tests of the windowed view.
#pragma once

#include <gtest/gtest.h>

#include <QtGlobal>

#include "tests/support/machine_fixture.h"
#include "ui/qt/qt_view.h"

namespace qt_view_test {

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
