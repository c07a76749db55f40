// The Qt view's windows as their layouts make them, on Qt's offscreen
// platform: the frame and every page from the installer's own dialog
// templates (this test program carries its resources).

#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <cstddef>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/resources.h"
#include "tests/support/machine_fixture.h"
#include "tests/ui/qt_view_fixture.h"
#include "ui/control_kind.h"
#include "ui/dialog_units.h"
#include "ui/pages.h"
#include "ui/qt/qt_controls.h"
#include "ui/qt/qt_view.h"

namespace {

using ui::ControlRef;
using ui::kFrameWindow;
using ui::Rect;

// Builds the frame's pages once per test; a page that fails to build stops the test in SetUp.
class QtPagesTest : public qt_view_test::QtViewFixture {
protected:
    void SetUp() override {
        QtViewFixture::SetUp();
        for (int page = 0; page < ui::kPageCount; ++page) ASSERT_TRUE(view.CreatePage(page, ui::PageDialog(page)));
    }

    QDialog* Frame() const {
        // The frame is the first top-level dialog that is not a message box, or null when there is
        // none.
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (dialog != nullptr && qobject_cast<QMessageBox*>(dialog) == nullptr) return dialog;
        }
        return nullptr;
    }
    QWidget* Window(int window) const {
        QDialog* frame = Frame();
        // The frame window is the frame itself. A page is found by the object name "page" followed
        // by its number, searched anywhere below the frame.
        if (frame == nullptr || window == kFrameWindow) return frame;
        return frame->findChild<QWidget*>(QStringLiteral("page") + QString::number(window));
    }
    template <typename Widget>
    Widget* Control(ControlRef control) const {
        QWidget* window = Window(control.window);
        // Controls are matched by their id in decimal, among the window's direct children only.
        // Ids repeated across windows, such as 1003 on every page or 1007 on both the folder and
        // shortcut pages, therefore resolve to the right widget.
        return window == nullptr ? nullptr
                                 : window->findChild<Widget*>(QString::number(control.id), Qt::FindDirectChildrenOnly);
    }
};

platform::DialogTemplate Layout(int dialogId) {
    // Reads the template from the test program's own resources. If the template is missing, the
    // test records a failure and uses an empty template, so callers see no items instead of
    // stopping.
    std::optional<platform::DialogTemplate> layout =
        platform::LoadDialogTemplate(nullptr, static_cast<platform::WORD>(dialogId));
    EXPECT_TRUE(layout.has_value()) << dialogId;
    return layout.value_or(platform::DialogTemplate{});
}

// What each control of each window is on the screen.
const std::map<ControlRef, const char*>& ExpectedWidgets() {
    // Built once. Each named template item must be found here, and the count check after the loop
    // then requires every entry to be met by a template item.
    static const std::map<ControlRef, const char*> widgets{
        {{kFrameWindow, 1}, "QPushButton"},     {{kFrameWindow, 3}, "QPushButton"},
        {{kFrameWindow, 2}, "QPushButton"},     {{kFrameWindow, 1005}, "QFrame"},
        {{kFrameWindow, 1002}, "QFrame"},       {{ui::kStartPage, 1022}, "QLabel"},
        {{ui::kStartPage, 1023}, "QComboBox"},  {{ui::kStartPage, 1020}, "QLabel"},
        {{ui::kStartPage, 1016}, "QLabel"},     {{ui::kStartPage, 1003}, "QLabel"},
        {{ui::kModePage, 1021}, "QGroupBox"},   {{ui::kModePage, 1018}, "QRadioButton"},
        {{ui::kModePage, 1019}, "QRadioButton"}, {{ui::kModePage, 1003}, "QLabel"},
        {{ui::kFolderPage, 1008}, "QGroupBox"}, {{ui::kFolderPage, 1009}, "QLabel"},
        {{ui::kFolderPage, 1007}, "QLineEdit"}, {{ui::kFolderPage, 1006}, "QPushButton"},
        {{ui::kFolderPage, 1003}, "QLabel"},    {{ui::kShortcutPage, 1012}, "QGroupBox"},
        {{ui::kShortcutPage, 1011}, "QCheckBox"}, {{ui::kShortcutPage, 1007}, "QLineEdit"},
        {{ui::kShortcutPage, 1006}, "QPushButton"}, {{ui::kShortcutPage, 1010}, "QCheckBox"},
        {{ui::kShortcutPage, 1003}, "QLabel"},  {{ui::kInstallPage, 1015}, "QPlainTextEdit"},
        {{ui::kInstallPage, 1014}, "QProgressBar"}, {{ui::kInstallPage, 1003}, "QLabel"},
        {{ui::kEndPage, 1016}, "QLabel"},       {{ui::kEndPage, 1003}, "QLabel"},
    };
    return widgets;
}

// Moves all four edges by the same offset, keeping the size.
Rect Shifted(const Rect& rect, int dx, int dy) { return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy}; }

// Every named item of the frame and of every page is its widget, at its
// template rectangle in pixels (frame client coordinates); a list keeps its
// closed height, the rest of the template's height being its opened list.
TEST_F(QtPagesTest, EveryControlOfEveryWindowIsItsWidgetAtItsTemplateRectangle) {
    // The frame comes first, then each page with its layout id.
    std::vector<std::pair<int, int>> windows{{kFrameWindow, ui::kFrameDialog}};
    for (int page = 0; page < ui::kPageCount; ++page) windows.emplace_back(page, ui::PageDialog(page));

    std::size_t seen = 0;
    for (const auto& [window, dialogId] : windows) {
        const platform::DialogTemplate layout = Layout(dialogId);
        const Rect own = ui::DialogToPixels(layout.rect);
        // A page's controls are placed relative to the page's own template position within the
        // frame. The frame's controls need no offset.
        const Rect origin = window == kFrameWindow ? Rect{} : own;
        // The frame's whole-window rectangle is its template size placed at (0,0). A page's
        // whole-window rectangle is its template rectangle unchanged, in frame client coordinates.
        EXPECT_EQ(view.ControlRect({window, ui::kWholeWindow}),
                  window == kFrameWindow ? Shifted(own, -own.left, -own.top) : own);
        for (const platform::DialogItem& item : layout.items) {
            if (ui::IsUnnamedItem(item)) continue;
            const ControlRef control{window, static_cast<int>(item.id)};
            SCOPED_TRACE(std::to_string(window) + "." + std::to_string(item.id));
            const auto expected = ExpectedWidgets().find(control);
            ASSERT_NE(expected, ExpectedWidgets().end());
            ++seen;
            QWidget* widget = Control<QWidget>(control);
            ASSERT_NE(widget, nullptr);
            EXPECT_STREQ(widget->metaObject()->className(), expected->second);

            const Rect wanted = Shifted(ui::DialogToPixels(item.rect), origin.left, origin.top);
            const std::optional<Rect> actual = view.ControlRect(control);
            ASSERT_TRUE(actual.has_value());
            // A list is checked for left, top and right only. Its height must be above 10 pixels
            // and must end above the template's bottom, because the rest of that height is its
            // open list.
            if (qobject_cast<QComboBox*>(widget) != nullptr) {
                EXPECT_EQ((Rect{actual->left, actual->top, actual->right, 0}),
                          (Rect{wanted.left, wanted.top, wanted.right, 0}));
                EXPECT_GT(actual->bottom - actual->top, 10);
                EXPECT_LT(actual->bottom, wanted.bottom);
            } else {
                EXPECT_EQ(*actual, wanted);
            }
        }
    }
    EXPECT_EQ(seen, ExpectedWidgets().size());
    // 273 x 139 dialog units.
    EXPECT_EQ(view.ControlRect({kFrameWindow, ui::kWholeWindow}), (Rect{0, 0, 410, 226}));
    // Checks the real widget size as well as the rectangle the view reports.
    ASSERT_NE(Frame(), nullptr);
    EXPECT_EQ(Frame()->size(), QSize(410, 226));
    // Creating a page must leave it hidden; showing it is a separate step.
    for (int page = 0; page < ui::kPageCount; ++page) EXPECT_TRUE(Window(page)->isHidden()) << page;
}

TEST_F(QtPagesTest, APageWithoutItsLayoutIsNotCreated) {
    // Both calls fail because no template exists for those ids. The failed page then has no
    // rectangle, and the frame's window number cannot be used for a page.
    EXPECT_FALSE(view.CreatePage(7, 999));
    EXPECT_FALSE(view.CreatePage(8, 0));
    EXPECT_EQ(view.ControlRect({7, ui::kWholeWindow}), std::nullopt);
    EXPECT_FALSE(view.CreatePage(kFrameWindow, ui::kFrameDialog));
}

// The bitmap resource decoded here on its own (8 bits a pixel with a
// palette, rows bottom-up) against what the banner widget shows.
QRgb BannerPixel(int x, int y) {
    // 137 is the resource id that is compared with the banner widget.
    const platform::HRSRC found = platform::FindResourceW(nullptr, 137, platform::RT_BITMAP);
    const std::span<const std::byte> dib = platform::ResourceBytes(nullptr, found);
    auto byte = [&](std::size_t at) { return std::to_integer<unsigned>(dib[at]); };
    // Width and height are read as the low 16 bits of the little-endian header fields.
    const int width = static_cast<int>(byte(4) | byte(5) << 8);
    const int height = static_cast<int>(byte(8) | byte(9) << 8);
    // Rows are padded to a multiple of 4 bytes; a width of 87, for example, gives (87 + 3) / 4 * 4
    // = 88.
    const std::size_t stride = static_cast<std::size_t>((width + 3) / 4 * 4);
    // Pixel data follows the 40-byte header and 256 palette entries of 4 bytes each, so it starts
    // at byte 1064.
    const std::size_t pixels = 40 + 256 * 4;
    // Rows are stored bottom-up, so y = 0 reads the last stored row. The pixel byte is an index
    // into the palette.
    const std::size_t index = byte(pixels + static_cast<std::size_t>(height - 1 - y) * stride + static_cast<std::size_t>(x));
    // Palette entries are stored blue, green, red, so red is at offset 2 and blue at offset 0.
    return qRgb(static_cast<int>(byte(40 + index * 4 + 2)), static_cast<int>(byte(40 + index * 4 + 1)),
                static_cast<int>(byte(40 + index * 4)));
}

TEST_F(QtPagesTest, TheFrameShowsTheBannerOnWhiteAboveTheEtchedLine) {
    QDialog* frame = Frame();
    ASSERT_NE(frame, nullptr);
    QLabel* banner = nullptr;
    // The banner is the frame's direct label that has no object name; every template control is
    // named by its id.
    for (auto* label : frame->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->objectName().isEmpty()) banner = label;
    }
    ASSERT_NE(banner, nullptr);
    EXPECT_EQ(banner->geometry(), QRect(5, 5, 87, 171));
    const QImage shown = banner->pixmap().toImage();
    ASSERT_EQ(shown.size(), QSize(87, 171));
    // Opposite corners and two inner points catch both a flipped image and a shifted one.
    for (const QPoint at : {QPoint(0, 0), QPoint(43, 85), QPoint(86, 170), QPoint(10, 150)}) {
        EXPECT_EQ(shown.pixel(at), BannerPixel(at.x(), at.y())) << at.x() << "," << at.y();
    }

    // Control 1005 must paint a white background itself, and 1002 must be a sunken horizontal
    // line.
    auto* white = Control<QFrame>({kFrameWindow, 1005});
    ASSERT_NE(white, nullptr);
    EXPECT_TRUE(white->autoFillBackground());
    EXPECT_EQ(white->palette().color(QPalette::Window), QColor(Qt::white));
    auto* line = Control<QFrame>({kFrameWindow, 1002});
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->frameShape(), QFrame::HLine);
    EXPECT_EQ(line->frameShadow(), QFrame::Sunken);
}

// What a person sees: the frame rendered with the start page shown holds
// the banner's own pixels where the banner sits, and the page's controls
// drew something (it is not one flat colour).
TEST_F(QtPagesTest, ARenderedPageShowsTheBannerAndThePagesControls) {
    QDialog* frame = Frame();
    ASSERT_NE(frame, nullptr);
    // The page is moved to its own rectangle and given a status text before it is shown, so the
    // grab has something to draw.
    view.MoveControl({ui::kStartPage, ui::kWholeWindow}, *view.ControlRect({ui::kStartPage, ui::kWholeWindow}));
    view.SetControlText({ui::kStartPage, 1016}, L"'Carpentix 7.10p' Installation.");
    view.ShowPage(ui::kStartPage, true);
    const QImage shown = frame->grab().toImage();
    for (const QPoint at : {QPoint(0, 0), QPoint(43, 85), QPoint(86, 170), QPoint(10, 150)}) {
        // The banner sits at (5,5) in the frame, as the banner test checks. The top byte is masked
        // so alpha does not affect the comparison.
        EXPECT_EQ(shown.pixel(at + QPoint(5, 5)) & 0xFFFFFF, BannerPixel(at.x(), at.y()) & 0xFFFFFF)
            << at.x() << "," << at.y();
    }
    const ui::Rect page = *view.ControlRect({ui::kStartPage, ui::kWholeWindow});
    std::set<QRgb> colours;
    int unlikeBackground = 0;
    // The background is sampled just inside the page's bottom-left corner.
    const QRgb background = shown.pixel(page.left + 1, page.bottom - 2);
    for (int y = page.top; y < page.bottom; ++y) {
        for (int x = page.left; x < page.right; ++x) {
            colours.insert(shown.pixel(x, y));
            if (shown.pixel(x, y) != background) ++unlikeBackground;
        }
    }
    // At least 21 distinct colours, and more than one pixel in 20 that differs from the
    // background, show that the controls drew something.
    EXPECT_GT(colours.size(), 20u);
    EXPECT_GT(unlikeBackground, (page.right - page.left) * (page.bottom - page.top) / 20);
}

TEST_F(QtPagesTest, ControlsTakeTheirStylesFromTheTemplate) {
    // Two labels of the same page must differ in alignment and enabled state, as their template
    // styles say.
    auto* copyright = Control<QLabel>({ui::kStartPage, 1020});
    auto* status = Control<QLabel>({ui::kStartPage, 1003});
    ASSERT_TRUE(copyright && status);
    EXPECT_TRUE(copyright->alignment() & Qt::AlignRight);
    EXPECT_FALSE(copyright->isEnabled());
    EXPECT_TRUE(status->alignment() & Qt::AlignLeft);
    EXPECT_TRUE(status->isEnabled());
    // "&" is shown as it is, not as a mnemonic.
    view.SetControlText({ui::kStartPage, 1003}, L"Fish & Chips");
    EXPECT_EQ(status->textFormat(), Qt::PlainText);
    EXPECT_EQ(status->text(), QStringLiteral("Fish & Chips"));
    EXPECT_EQ(status->buddy(), nullptr);

    auto* group = Control<QGroupBox>({ui::kFolderPage, 1008});
    ASSERT_NE(group, nullptr);
    // Setting a group box's text sets its title, and ControlText reads the title back.
    view.SetControlText({ui::kFolderPage, 1008}, L"Installation folder");
    EXPECT_EQ(group->title(), QStringLiteral("Installation folder"));
    EXPECT_EQ(view.ControlText({ui::kFolderPage, 1008}), L"Installation folder");

    auto* folder = Control<QLineEdit>({ui::kFolderPage, 1007});
    auto* menuFolder = Control<QLineEdit>({ui::kShortcutPage, 1007});
    ASSERT_TRUE(folder && menuFolder);
    // The two edit boxes share id 1007 but differ in their template read-only style.
    EXPECT_FALSE(folder->isReadOnly());
    EXPECT_TRUE(menuFolder->isReadOnly());

    auto* log = Control<QPlainTextEdit>({ui::kInstallPage, 1015});
    ASSERT_NE(log, nullptr);
    EXPECT_TRUE(log->isReadOnly());
    EXPECT_EQ(log->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    auto* bar = Control<QProgressBar>({ui::kInstallPage, 1014});
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isTextVisible());
    EXPECT_EQ(view.Progress({ui::kInstallPage, 1014}), 0);
    // The bar starts at 0 and shows no text; SetProgress sets the widget's value directly.
    view.SetProgress({ui::kInstallPage, 1014}, 40);
    EXPECT_EQ(bar->value(), 40);

    auto* menu = Control<QCheckBox>({ui::kShortcutPage, 1011});
    ASSERT_NE(menu, nullptr);
    view.SetChecked({ui::kShortcutPage, 1011}, true);
    EXPECT_TRUE(menu->isChecked());
    // SetReadOnly changes at run time what the template set.
    view.SetReadOnly({ui::kFolderPage, 1007}, true);
    EXPECT_TRUE(folder->isReadOnly());
}

// Option buttons form exclusive groups from one with the group style to the
// next; check boxes stay on their own.
TEST_F(QtPagesTest, OptionGroupsAreExclusiveEachOnItsOwn) {
    // Each item is an option button at a different height. A group-start item opens a new group,
    // so 1 and 2 form one group and 3 and 4 another.
    auto option = [](platform::DWORD id, bool groupStart) {
        platform::DialogItem item;
        item.id = id;
        item.windowClass = platform::kButtonClass;
        item.style = 0x10000000 | 0x9 | (groupStart ? 0x00020000u : 0u);  // visible automatic option button
        item.rect = {10, static_cast<std::int16_t>(10 * id), 50, 8};
        return item;
    };
    platform::DialogTemplate layout;
    layout.items = {option(1, true), option(2, false), option(3, true), option(4, false)};
    // BuildControls puts the controls on this plain window, with no frame involved.
    QWidget window;
    ui::BuildControls(window, layout);
    auto button = [&](int id) { return window.findChild<QRadioButton*>(QString::number(id)); };
    ASSERT_TRUE(button(1) && button(2) && button(3) && button(4));
    EXPECT_EQ(button(1)->group(), button(2)->group());
    EXPECT_EQ(button(3)->group(), button(4)->group());
    EXPECT_NE(button(1)->group(), button(3)->group());

    // Buttons in different groups stay checked together. Clicking 2 unchecks 1 only, within its
    // own group.
    button(1)->click();
    button(4)->click();
    EXPECT_TRUE(button(1)->isChecked());
    EXPECT_TRUE(button(4)->isChecked());
    button(2)->click();
    EXPECT_FALSE(button(1)->isChecked());
    EXPECT_TRUE(button(2)->isChecked());
    EXPECT_TRUE(button(4)->isChecked());

    // On the real mode page, and the check boxes of the shortcut page.
    auto* quick = Control<QRadioButton>({ui::kModePage, 1018});
    auto* custom = Control<QRadioButton>({ui::kModePage, 1019});
    ASSERT_TRUE(quick && custom);
    quick->click();
    custom->click();
    EXPECT_FALSE(view.IsChecked({ui::kModePage, 1018}));
    EXPECT_TRUE(view.IsChecked({ui::kModePage, 1019}));
    // After SetChecked, the real mode page's option group must be exclusive.
    view.SetChecked({ui::kModePage, 1018}, true);
    EXPECT_TRUE(quick->group()->exclusive());
    // Check boxes are not grouped, so both stay checked.
    Control<QCheckBox>({ui::kShortcutPage, 1011})->click();
    Control<QCheckBox>({ui::kShortcutPage, 1010})->click();
    EXPECT_TRUE(view.IsChecked({ui::kShortcutPage, 1011}));
    EXPECT_TRUE(view.IsChecked({ui::kShortcutPage, 1010}));
}

class Commands : public ui::FrameEvents {
public:
    explicit Commands(ui::View& view) : view_(view) {}
    // Records each command id. Command 2 ends the frame, so RunFrame returns once closing the
    // frame reports it.
    void OnCommand(int command) override {
        received.push_back(command);
        if (command == 2) view_.EndFrame(0);
    }
    void OnSystemCommand(int) override {}
    void OnControlEvent(ControlRef, ui::ControlEvent) override {}
    std::vector<int> received;

private:
    ui::View& view_;
};

void PressKey(QWidget& widget, Qt::Key key) {
    // Sends a press and then a release to the given widget, unlike the press-only key the folder
    // dialog test uses.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

// The layout's default button is Next; the logic moves it, and Enter
// presses the default one wherever the focus is.
TEST_F(QtPagesTest, EnterPressesTheDefaultButton) {
    auto* next = Control<QPushButton>({kFrameWindow, 1});
    auto* back = Control<QPushButton>({kFrameWindow, 3});
    auto* browse = Control<QPushButton>({ui::kFolderPage, 1006});
    ASSERT_TRUE(next && back && browse);
    EXPECT_TRUE(next->isDefault());
    EXPECT_FALSE(back->isDefault());
    // Browse must not take the default when it has the focus, so Return still goes to the frame's
    // default button.
    EXPECT_FALSE(browse->autoDefault());

    view.ShowPage(ui::kFolderPage, true);
    Commands commands(view);
    // The timer runs inside RunFrame's event loop. Its captures by reference are valid because
    // RunFrame blocks until the frame ends.
    QTimer::singleShot(50, Frame(), [&] {
        PressKey(*Frame(), Qt::Key_Return);
        view.SetDefaultButton(3);
        browse->setFocus();
        PressKey(*Frame(), Qt::Key_Return);
        Frame()->close();
    });
    view.RunFrame(commands);
    EXPECT_TRUE(back->isDefault());
    EXPECT_FALSE(next->isDefault());
    // Return while Next is the default gives 1. After the default moves to Back, Return gives 3
    // even with focus on Browse. Closing the frame gives 2.
    EXPECT_EQ(commands.received, (std::vector<int>{1, 3, 2}));
}

// Tab moves through a page's controls in the order of its layout.
TEST_F(QtPagesTest, TabFollowsTheLayoutsOrder) {
    view.ShowPage(ui::kShortcutPage, true);
    std::vector<QWidget*> order;
    // The expected order keeps only named, enabled controls that take tab focus, in layout order.
    for (const platform::DialogItem& item : Layout(ui::PageDialog(ui::kShortcutPage)).items) {
        if (ui::IsUnnamedItem(item)) continue;
        QWidget* widget = Control<QWidget>({ui::kShortcutPage, static_cast<int>(item.id)});
        if (widget != nullptr && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus) != 0) {
            order.push_back(widget);
        }
    }
    // At least three controls means at least two Tab steps are checked.
    ASSERT_GE(order.size(), 3u);
    std::vector<QWidget*> visited;
    Commands commands(view);
    QTimer::singleShot(50, Frame(), [&] {
        order.front()->setFocus(Qt::TabFocusReason);
        visited.push_back(QApplication::focusWidget());
        for (std::size_t step = 1; step < order.size(); ++step) {
            // Tab goes to whichever widget has the focus now, as a user's key press would.
            PressKey(*QApplication::focusWidget(), Qt::Key_Tab);
            visited.push_back(QApplication::focusWidget());
        }
        Frame()->close();
    });
    view.RunFrame(commands);
    EXPECT_EQ(visited, order);
}

// The language list shows each item's flag: the icon of the resources, or a
// grey placeholder for an icon they lack, whichever comes first.
TEST_F(QtPagesTest, ListItemsShowTheirFlags) {
    const ControlRef languages{ui::kStartPage, 1023};
    auto* list = Control<QComboBox>(languages);
    ASSERT_NE(list, nullptr);
    // Each item pairs its text with an image index. An index of -1 gives no image.
    view.SetListItems(languages, {{L"Deutsch", 0}, {L"Unknown", 1}, {L"None", -1}});
    // Image index 0 is resource 141 and index 1 is 9999, which the resources lack and which
    // therefore becomes a grey placeholder.
    view.SetListImages(languages, {141, 9999});
    EXPECT_EQ(list->iconSize(), QSize(18, 12));

    // Pixels at x = 9 are sampled in the top, middle and bottom bands of the 18 by 12 icon.
    const QImage german = list->itemIcon(0).pixmap(QSize(18, 12)).toImage();
    ASSERT_EQ(german.size(), QSize(18, 12));
    // Black, red and gold from the top.
    EXPECT_LT(qRed(german.pixel(9, 1)), 64);
    EXPECT_GT(qRed(german.pixel(9, 6)), 160);
    EXPECT_LT(qGreen(german.pixel(9, 6)), 64);
    EXPECT_GT(qGreen(german.pixel(9, 10)), 160);

    const QImage placeholder = list->itemIcon(1).pixmap(QSize(18, 12)).toImage();
    ASSERT_FALSE(placeholder.isNull());
    EXPECT_EQ(QColor(placeholder.pixel(9, 6)), QColor(Qt::gray));
    // An item with index -1 has no icon at all, not even a placeholder.
    EXPECT_TRUE(list->itemIcon(2).isNull());

    view.SelectItem(languages, 0);
    EXPECT_EQ(view.SelectedItem(languages), 0);
    // ControlText on a list gives the selected item's text.
    EXPECT_EQ(view.ControlText(languages), L"Deutsch");
}

}  // namespace
