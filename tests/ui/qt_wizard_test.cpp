// The wizard's logic over the Qt windows: the frame fitted to its pages, the
// default button and the enabled states as the logic sets them on each page,
// walked with the keys a user presses, and the install page's log and bar
// as the installation feeds them.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/install_state.h"
#include "app/languages.h"
#include "app/texts.h"
#include "engine/installation.h"
#include "platform/dialog_template.h"
#include "tests/ui/wizard_start.h"
#include "tests/ui/qt_view_fixture.h"
#include "ui/dialog_units.h"
#include "ui/install_dlg.h"
#include "ui/pages.h"
#include "ui/wizard_run.h"

namespace {

using qt_view_test::WhenShown;
using ui::ControlRef;
using ui::kFrameWindow;
using ui::Rect;

// An installation that feeds the page in steps under the wait cursor,
// pumping between them as the real one does, and notes what the windows
// showed meanwhile.
class SteppingInstallation : public engine::Installation {
public:
    explicit SteppingInstallation(QDialog*& frame) : frame_(frame) {}

    bool DoInstall(engine::InstallPage& page) override {
        page.SetWaitCursor(true);
        for (int step = 1; step <= 4; ++step) {
            page.AppendLog(L"Copying File  \"C:\\file" + std::to_wstring(step) + L"\"...OK\r\n");
            page.SetProgress(step * 25);
            page.PumpMessages();
            auto* log = frame_->findChild<QPlainTextEdit*>(QStringLiteral("1015"));
            auto* bar = frame_->findChild<QProgressBar*>(QStringLiteral("1014"));
            seen.push_back({log == nullptr ? -1 : log->document()->blockCount(), bar == nullptr ? -1 : bar->value(),
                            frame_->findChild<QPushButton*>(QStringLiteral("2"))->isEnabled(),
                            QApplication::overrideCursor() != nullptr});
        }
        page.SetWaitCursor(false);
        return true;
    }

    struct Seen {
        int logLines;
        int progress;
        bool exitEnabled;
        bool waitCursor;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;

private:
    QDialog*& frame_;
};

// Which frame button is the default, and which are enabled: "N" for Next
// being the default, lower case for a disabled button ("b N x").
std::string Buttons(QDialog& frame) {
    std::string shown;
    for (const auto& [id, letter] : {std::pair{3, 'b'}, std::pair{1, 'n'}, std::pair{2, 'x'}}) {
        auto* button = frame.findChild<QPushButton*>(QString::number(id), Qt::FindDirectChildrenOnly);
        char mark = button->isEnabled() ? static_cast<char>(letter - 'a' + 'A') : letter;
        if (!shown.empty()) shown += ' ';
        shown += mark;
        if (button->isDefault()) shown += '*';
    }
    return shown;
}

int VisiblePage(QDialog& frame) {
    for (int page = 0; page < ui::kPageCount; ++page) {
        QWidget* widget = frame.findChild<QWidget*>(QStringLiteral("page") + QString::number(page));
        if (widget != nullptr && !widget->isHidden()) return page;
    }
    return -1;
}

class QtWizardTest : public qt_view_test::QtViewFixture {
protected:
    void SetUp() override {
        QtViewFixture::SetUp();
        wizard_test::StartOnAFreshMachine(state);
    }

    app::InstallState state;
};

Rect PixelsOf(int dialogId) {
    return ui::DialogToPixels(platform::LoadDialogTemplate(nullptr, static_cast<platform::WORD>(dialogId))->rect);
}

int Width(const Rect& rect) { return rect.right - rect.left; }
int Height(const Rect& rect) { return rect.bottom - rect.top; }

TEST_F(QtWizardTest, TheFrameGrowsToItsPagesAndEnterWalksQuickModeWithTheLogicsButtonStates) {
    QDialog* shownFrame = nullptr;
    SteppingInstallation installation(shownFrame);
    std::vector<std::pair<int, std::string>> walk;
    std::optional<Rect> frameRect;
    std::optional<Rect> pageRect;
    std::optional<Rect> bannerRect;
    WhenShown<QDialog>(
        [&](QDialog& frame) {
            shownFrame = &frame;
            frameRect = view.ControlRect({kFrameWindow, ui::kWholeWindow});
            pageRect = view.ControlRect({ui::kInstallPage, ui::kWholeWindow});
            bannerRect = view.ControlRect({kFrameWindow, ui::kBannerBackground});
            for (int press = 0; press < 5 && frame.isVisible(); ++press) {
                walk.emplace_back(VisiblePage(frame), Buttons(frame));
                QTest::keyClick(&frame, Qt::Key_Return);
            }
        },
        [](QDialog& dialog) { return dialog.objectName() == QStringLiteral("frame"); });
    EXPECT_EQ(ui::RunWizard(view, view, state, installation), 1);

    // The page area right of the banner holds the largest page; the frame
    // grew by what the pages lacked.
    Rect largest{};
    for (int page = 0; page < ui::kPageCount; ++page) {
        const Rect own = PixelsOf(ui::PageDialog(page));
        largest.right = std::max(largest.right, Width(own));
        largest.bottom = std::max(largest.bottom, Height(own));
    }
    const Rect frame = PixelsOf(ui::kFrameDialog);
    ASSERT_TRUE(frameRect && pageRect && bannerRect);
    const int dx = std::max(0, largest.right - (Width(frame) - bannerRect->right));
    EXPECT_GT(dx, 0);
    EXPECT_EQ(Width(*frameRect), Width(frame) + dx);
    EXPECT_EQ(pageRect->left, bannerRect->right);
    EXPECT_EQ(Width(*pageRect), largest.right);
    EXPECT_EQ(frameRect->right, pageRect->right);

    // Start, mode, install (quick mode skips folder and shortcuts), the
    // installation, then the end page whose Exit ends the run.
    const std::vector<std::pair<int, std::string>> expected{
        {ui::kStartPage, "b N* X"},   {ui::kModePage, "B N* X"}, {ui::kInstallPage, "B N* X"},
        {ui::kInstallPage, "b N* X"}, {ui::kEndPage, "B n X*"},
    };
    EXPECT_EQ(walk, expected);
    // During the installation Exit is disabled, the wait cursor shows, and
    // each line and position reached the windows at once.
    ASSERT_EQ(installation.seen.size(), 4u);
    const int before = installation.seen.front().logLines - 1;
    for (std::size_t step = 0; step < 4; ++step) {
        const int n = static_cast<int>(step) + 1;
        EXPECT_EQ(installation.seen[step], (SteppingInstallation::Seen{before + n, n * 25, false, true})) << step;
    }
    EXPECT_GT(before, 1) << "the summary was in the log before";
}

}  // namespace
