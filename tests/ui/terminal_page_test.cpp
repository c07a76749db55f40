// What the terminal shows of the frame: the shown page's controls in layout
// order with their state, the numbered ones a key reaches, and the buttons
// with their letters; and the text helpers it draws with.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "tests/support/machine_fixture.h"
#include "ui/pages.h"
#include "ui/script/script_view.h"
#include "ui/terminal/terminal_page.h"

namespace {

using ui::ControlRef;
using ui::kFrameWindow;
using ui::terminal::Look;
using ui::terminal::ShowFrame;
using ui::terminal::ShownFrame;

// Builds a quiet script view holding only the mode and install pages plus the frame's three
// buttons, then draws one page at a time with Show. Each test changes control state on the view
// before calling Show, because Show reads the windows as they are at that moment.
class TerminalPageTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // An empty script and no transcript path: these tests only set control state directly and
        // never drive the view by script.
        view = std::make_unique<ui::ScriptView>(ui::script::Script{}, std::nullopt, ui::ScriptViewOptions{.quiet = true});
        // ASSERT_TRUE inside SetUp stops the fixture if either page's layout cannot be created, so
        // no test runs against a half-built view.
        for (int page : {ui::kModePage, ui::kInstallPage}) ASSERT_TRUE(view->CreatePage(page, ui::PageDialog(page)));
        // Control ids 3, 1 and 2 carry Back, Next and Cancel, yet ShowFrame lists them as Back,
        // Next, Cancel, so the button order is not the id order.
        view->SetControlText({kFrameWindow, 3}, L"<  &Back");
        view->SetControlText({kFrameWindow, 1}, L"&Next  >");
        // Cancel has no access mark, yet the first test expects its key to be C.
        view->SetControlText({kFrameWindow, 2}, L"Cancel");
        // Id 1 (Next) becomes the default; the first test checks that only buttons[1] carries
        // isDefault.
        view->SetDefaultButton(1);
    }

    // A focus of -1 marks no control. The second test passes 0, and the first numbered line
    // (Advanced, since Quick is disabled) is the one that stands out.
    ShownFrame Show(int page, int focus = -1) {
        // The template is kept in a member because parts.layout only points at it, and that
        // pointer must stay valid through the ShowFrame call.
        layout = *platform::LoadDialogTemplate(nullptr, static_cast<platform::WORD>(ui::PageDialog(page)));
        ui::terminal::FrameParts parts;
        // The first drawn line must equal this caption exactly, en dash included.
        parts.caption = L"Installer \u2013 Carpentix 7.10p";
        parts.page = page;
        parts.layout = &layout;
        parts.windows = &view->Windows();
        parts.defaultButton = view->DefaultButton();
        // Sixty columns give a forty-cell progress bar in the install test. The log keeps its last
        // three lines.
        parts.columns = 60;
        parts.logLines = 3;
        parts.focus = focus;
        return ShowFrame(parts);
    }

    // Drops the look of each line so that tests can search for a line by its text alone.
    static std::vector<std::wstring> Texts(const ShownFrame& shown) {
        std::vector<std::wstring> texts;
        for (const auto& line : shown.lines) texts.push_back(line.text);
        return texts;
    }

    std::unique_ptr<ui::ScriptView> view;
    platform::DialogTemplate layout;
};

TEST_F(TerminalPageTest, OptionsAreNumberedWithTheirStateAndTheButtonsHaveTheirLetters) {
    // The access mark is dropped in the drawn line, which reads "(1) ( ) Quick Installation".
    view->SetControlText({ui::kModePage, 1018}, L"&Quick Installation");
    view->SetControlText({ui::kModePage, 1019}, L"Advanced Installation");
    // A checked option draws as (*) and an unchecked one as ( ).
    view->SetChecked({ui::kModePage, 1019}, true);
    // Disabling Back only clears that button's enabled flag; its letter B is still taken from the
    // mark.
    view->EnableControl({kFrameWindow, 3}, false);
    const ShownFrame shown = Show(ui::kModePage);

    const std::vector<std::wstring> texts = Texts(shown);
    EXPECT_EQ(texts.front(), L"Installer \u2013 Carpentix 7.10p");
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"(1) ( ) Quick Installation"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), L"(2) (*) Advanced Installation"), texts.end());
    // Numbers follow layout order: 1018 gets (1) and 1019 gets (2).
    EXPECT_EQ(shown.numbered, (std::vector<ControlRef>{{ui::kModePage, 1018}, {ui::kModePage, 1019}}));

    ASSERT_EQ(shown.buttons.size(), 3u);
    EXPECT_EQ(shown.buttons[0].label, L"<  Back");
    EXPECT_EQ(shown.buttons[0].key, L'B');
    EXPECT_FALSE(shown.buttons[0].enabled);
    EXPECT_EQ(shown.buttons[1].key, L'N');
    EXPECT_TRUE(shown.buttons[1].isDefault);
    EXPECT_EQ(shown.buttons[2].key, L'C');
}

// A disabled control has no number and is dimmed; the arrows' control
// stands out; hidden ones are not there.
TEST_F(TerminalPageTest, DisabledControlsAreDimmedWithoutNumberAndTheMarkedOneStandsOut) {
    view->SetControlText({ui::kModePage, 1018}, L"Quick");
    view->SetControlText({ui::kModePage, 1019}, L"Advanced");
    view->EnableControl({ui::kModePage, 1018}, false);
    const ShownFrame shown = Show(ui::kModePage, 0);
    EXPECT_EQ(shown.numbered, (std::vector<ControlRef>{{ui::kModePage, 1019}}));
    bool dimmed = false;
    bool focused = false;
    for (const auto& line : shown.lines) {
        // A disabled option keeps four blanks where its number would be, so it lines up with the
        // numbered lines.
        if (line.text == L"    ( ) Quick") dimmed = line.look == Look::Dim;
        if (line.text == L"(1) ( ) Advanced") focused = line.look == Look::Focused;
    }
    EXPECT_TRUE(dimmed);
    EXPECT_TRUE(focused);

    // With Advanced hidden and Quick still disabled, no control is left that a key can reach.
    view->ShowControl({ui::kModePage, 1019}, false);
    EXPECT_TRUE(Show(ui::kModePage).numbered.empty());
}

// The install page: the log's last lines and the bar with its share.
TEST_F(TerminalPageTest, TheLogShowsItsLastLinesAndTheBarItsShare) {
    // Four lines ending in CRLF. With logLines 3 the view keeps "two", "three" and "four", each
    // indented two spaces. The trailing break adds no empty line, and "one" drops out.
    view->SetControlText({ui::kInstallPage, 1015}, L"one\r\ntwo\r\nthree\r\nfour\r\n");
    // The bar is shown explicitly here; hidden controls are not drawn at all.
    view->ShowControl({ui::kInstallPage, 1014}, true);
    view->SetProgress({ui::kInstallPage, 1014}, 45);
    const std::vector<std::wstring> texts = Texts(Show(ui::kInstallPage));
    const auto two = std::find(texts.begin(), texts.end(), L"  two");
    ASSERT_NE(two, texts.end());
    EXPECT_EQ(std::vector<std::wstring>(two, two + 3), (std::vector<std::wstring>{L"  two", L"  three", L"  four"}));
    EXPECT_EQ(std::find(texts.begin(), texts.end(), L"  one"), texts.end());
    // At 45%, the bar fills 45 × 40 / 100 = 18 of its 40 cells with # and leaves 22 as dots.
    const std::wstring bar = L"[" + std::wstring(18, L'#') + std::wstring(22, L'.') + L"] 45%";
    EXPECT_NE(std::find(texts.begin(), texts.end(), bar), texts.end());
}

// Breaks fall at blanks when they fit: "one two" fills width 7 exactly. A word longer than the
// width is cut every 4 characters. Both CRLF and LF end a line, and empty text still yields one
// empty line.
TEST(TerminalText, WrappingBreaksAtBlanksAndAtLineBreaks) {
    struct Case {
        std::wstring text;
        int width;
        std::vector<std::wstring> lines;
    };
    const std::vector<Case> cases{
        {L"short", 10, {L"short"}},
        {L"one two three", 7, {L"one two", L"three"}},
        {L"abcdefghij", 4, {L"abcd", L"efgh", L"ij"}},
        {L"a\r\nb\nc", 10, {L"a", L"b", L"c"}},
        {L"", 10, {L""}},
    };
    for (const Case& c : cases) EXPECT_EQ(ui::terminal::Wrapped(c.text, c.width), c.lines);
}

// A single & is removed, && becomes one &, and a lone trailing & is kept as it is.
TEST(TerminalText, AccessMarksAreDroppedAndDoubledOnesKept) {
    EXPECT_EQ(ui::terminal::WithoutAccessMarks(L"&Next  >"), L"Next  >");
    EXPECT_EQ(ui::terminal::WithoutAccessMarks(L"Fish && Chips"), L"Fish & Chips");
    EXPECT_EQ(ui::terminal::WithoutAccessMarks(L"end&"), L"end&");
}

}  // namespace
