// The script view's pages: built from the dialog templates the test program
// carries (the installer's own), their controls' places and states, and the
// operations the wizard's pages call, each written to the transcript.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/ui/script_view_fixture.h"
#include "ui/dialog_units.h"
#include "ui/pages.h"

namespace {

using script_view_test::ScriptViewTest;
using ui::ControlRef;
using ui::kFrameWindow;
using ui::kWholeWindow;
using ui::Rect;

// Converts a template rectangle given as x, y, width, height in dialog units to pixels, with the
// same conversion the view uses, so expectations follow the template's numbers.
Rect Pixels(std::int16_t x, std::int16_t y, std::int16_t cx, std::int16_t cy) {
    return ui::DialogToPixels(platform::DialogRect{x, y, cx, cy});
}

Rect Shifted(const Rect& rect, int dx, int dy) {
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

TEST_F(ScriptViewTest, PagesAndTheFrameHaveTheControlsTheirLayoutsList) {
    ui::ScriptView view = MakeView("");
    // Creating the same page twice fails with "the page exists"; a layout id with no template
    // fails too, and only the start of that message is checked.
    EXPECT_TRUE(view.CreatePage(ui::kFolderPage, ui::PageDialog(ui::kFolderPage)));
    EXPECT_FALSE(view.CreatePage(ui::kFolderPage, ui::PageDialog(ui::kFolderPage)));
    EXPECT_FALSE(view.CreatePage(6, 999));
    const std::vector<std::string> lines = transcript();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "page-created: 2 layout=133");
    EXPECT_EQ(lines[1], "page-failed: 2 layout=133: the page exists");
    EXPECT_EQ(lines[2].rfind("page-failed: 6 layout=999: ", 0), 0u) << lines[2];

    // Texts, states and places as laid out; the frame's rectangle is its
    // client area.
    EXPECT_EQ(view.ControlText({2, 1009}), L"Select Folder");
    // The frame's controls are readable without any creation line appearing in the transcript.
    EXPECT_EQ(view.ControlText({kFrameWindow, 1}), L"Next >>");
    EXPECT_EQ(view.ControlRect({kFrameWindow, kWholeWindow}), Pixels(0, 0, 273, 139));
    // A frame control may start left of the client area, here at -3 dialog units.
    EXPECT_EQ(view.ControlRect({kFrameWindow, 1005}), Pixels(-3, 0, 67, 112));
    EXPECT_EQ(view.ControlRect({2, 1007}), Pixels(16, 39, 177, 12));
    // The page window itself is hidden after creation while its controls report visible, so a
    // control's visibility does not take in its page's.
    EXPECT_FALSE(view.IsControlVisible({2, kWholeWindow}));
    EXPECT_TRUE(view.IsControlVisible({2, 1007}));
    // An unknown control or a page that was never created gives no rectangle.
    EXPECT_EQ(view.ControlRect({2, 1099}), std::nullopt);
    EXPECT_EQ(view.ControlRect({6, kWholeWindow}), std::nullopt);

    // A page's controls move with it; a control is placed in frame
    // coordinates and keeps its place on the page.
    view.MoveControl({2, kWholeWindow}, {96, 0, 514, 182});
    // Moving the page to left 96, top 0 shifts each of its controls by 96, 0.
    EXPECT_EQ(view.ControlRect({2, 1007}), Shifted(Pixels(16, 39, 177, 12), 96, 0));
    // Frame coordinates 120, 63 put the control 24, 63 from the page's corner; moving the page by
    // 4, 10 then gives 124, 73, 404, 93.
    view.MoveControl({2, 1007}, {120, 63, 400, 83});
    view.MoveControl({2, kWholeWindow}, {100, 10, 518, 192});
    EXPECT_EQ(view.ControlRect({2, 1007}), (Rect{124, 73, 404, 93}));

    ui::ScriptView startPage = MakeView("");
    ASSERT_TRUE(startPage.CreatePage(ui::kStartPage, ui::PageDialog(ui::kStartPage)));
    // Disabled as the layout has it, not by any call.
    EXPECT_FALSE(startPage.IsControlEnabled({0, 1020}));  // the grey copyright line
    EXPECT_TRUE(startPage.IsControlEnabled({0, 1023}));
}

TEST_F(ScriptViewTest, ChangesToControlsALayoutDoesNotListAreWrittenAsMissing) {
    ui::ScriptView view = MakeView("");
    ASSERT_TRUE(view.CreatePage(ui::kFolderPage, ui::PageDialog(ui::kFolderPage)));
    // Control 1099 is not in layout 133, page 4 was never created, and 1011 is not a frame
    // control, so each change writes one "missing-control" line.
    view.SetControlText({2, 1099}, L"x");
    view.EnableControl({4, 1014}, false);
    view.SetChecked({kFrameWindow, 1011}, true);
    // Reads of missing controls give empty text and false.
    EXPECT_EQ(view.ControlText({2, 1099}), L"");
    EXPECT_FALSE(view.IsControlEnabled({4, 1014}));
    EXPECT_EQ(transcriptAfter("page-created: 2 layout=133"),
              (std::vector<std::string>{"missing-control page2.1099", "missing-control page4.1014",
                                        "missing-control frame.1011"}));
}

// Each operation the pages use, on pages 0, 2 and 4 as laid out: what it
// writes (only when something changes) and what reads back.
TEST_F(ScriptViewTest, EveryControlOperationWritesWhatChanges) {
    const ControlRef list{0, 1023};
    const ControlRef folder{2, 1007};
    const ControlRef log{4, 1015};
    const ControlRef bar{4, 1014};
    struct Case {
        const char* what;
        std::function<void(ui::ScriptView&)> act;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases{
        {"show and hide",
         [&](ui::ScriptView& view) {
             view.ShowControl(bar, false);
             // Hiding a hidden control writes nothing.
             view.ShowControl(bar, false);
             EXPECT_FALSE(view.IsControlVisible(bar));
             view.ShowControl(bar, true);
             EXPECT_TRUE(view.IsControlVisible(bar));
         },
         {"hide page4.1014", "show page4.1014"}},
        {"read-only and the typing limit",
         [&](ui::ScriptView& view) {
             view.SetReadOnly(folder, true);
             // The same read-only state and the same limit a second time write nothing.
             view.SetReadOnly(folder, true);
             view.SetReadOnly(folder, false);
             view.SetTextLimit(folder, 260);
             view.SetTextLimit(folder, 260);
         },
         {"readonly page2.1007", "editable page2.1007", "limit page2.1007: 260"}},
        {"the focus with the text selected, each time",
         [&](ui::ScriptView& view) {
             // Focusing writes a line each time, even with no change.
             view.FocusWithTextSelected(folder);
             view.FocusWithTextSelected(folder);
         },
         {"focus page2.1007", "focus page2.1007"}},
        {"appending to the log, each time, and scrolling it back",
         [&](ui::ScriptView& view) {
             view.AppendText(log, L"Copying File  C:\\a.dat...");
             // Every append is written; text ending in "\r\n" is written without the break,
             // followed by a line of two spaces.
             view.AppendText(log, L"OK\r\n");
             view.AppendText(log, L"OK\r\n");
             // Scrolling writes a line but leaves the text as appended.
             view.ScrollToTop(log);
             EXPECT_EQ(view.ControlText(log), L"Copying File  C:\\a.dat...OK\r\nOK\r\n");
         },
         {"append page4.1015: Copying File  C:\\a.dat...", "append page4.1015: OK", "  ", "append page4.1015: OK",
          "  ", "scroll page4.1015: top"}},
        {"the progress range holds the position",
         [&](ui::ScriptView& view) {
             view.SetProgressRange(bar, 0, 10);
             view.SetProgress(bar, 5);
             // The position is clamped into the range: 50 in 0..10 is written and read as 10.
             view.SetProgress(bar, 50);
             EXPECT_EQ(view.Progress(bar), 10);
             view.SetProgressRange(bar, 0, 100);
             // 10 in 0..100 is already the position, so nothing is written.
             view.SetProgress(bar, 10);
             // Raising the range's low end to 20 pulls the position 10 up to 20 and writes that
             // progress line.
             view.SetProgressRange(bar, 20, 100);
             EXPECT_EQ(view.Progress(bar), 20);
         },
         {"range page4.1014: 0,10", "progress page4.1014: 5", "progress page4.1014: 10", "range page4.1014: 0,100",
          "range page4.1014: 20,100", "progress page4.1014: 20"}},
        {"the list's pictures and opened width",
         [&](ui::ScriptView& view) {
             view.SetListImages(list, {144, 145});
             // The same images and the same width a second time write nothing.
             view.SetListImages(list, {144, 145});
             view.SetDroppedWidth(list, 120);
             view.SetDroppedWidth(list, 120);
         },
         {"images page0.1023: 144,145", "dropped-width page0.1023: 120"}},
        {"the wait cursor and the warning sound",
         [&](ui::ScriptView& view) {
             view.SetWaitCursor(true);
             view.SetWaitCursor(true);
             // The beep is written each time; the repeated wait cursor is not.
             view.Beep();
             view.SetWaitCursor(false);
         },
         {"cursor: wait", "beep", "cursor: normal"}},
        {"a path that fits the status line is shown whole",
         [&](ui::ScriptView& view) { view.SetPathText({4, 1003}, L"Copying File  C:\\a.dat..."); },
         {"text page4.1003: Copying File  C:\\a.dat..."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ui::ScriptView view = MakeView("");
        // Pages 0, 2 and 4 are created first; only lines after page 4's creation are compared.
        for (int page : {0, 2, 4}) ASSERT_TRUE(view.CreatePage(page, ui::PageDialog(page)));
        c.act(view);
        EXPECT_EQ(transcriptAfter("page-created: 4 layout=135"), c.lines);
    }
}

// Text is measured as if each character were the dialog font's average
// character; a control's client width leaves out its border, scroll bar and
// an edit field's inner margins.
TEST_F(ScriptViewTest, TextMeasuresFollowTheControlsAndTheirPlaces) {
    ui::ScriptView view = MakeView("");
    for (int page : {2, 4}) ASSERT_TRUE(view.CreatePage(page, ui::PageDialog(page)));
    const ControlRef log{4, 1015};
    const ControlRef status{4, 1003};
    const auto width = [&](ControlRef control) {
        const std::optional<Rect> rect = view.ControlRect(control);
        return rect ? rect->right - rect->left : -1;
    };
    EXPECT_EQ(view.TextWidth(log, L"-"), ui::kDialogBaseUnitX);
    // 22 characters, each counted as one average character width.
    EXPECT_EQ(view.TextWidth(log, L" Installation Options "), 22 * ui::kDialogBaseUnitX);
    // The status line has no border, scroll bar or margins to leave out.
    EXPECT_EQ(view.ClientWidth(status), width(status));
    // An edit field leaves out 4 for its border and 2 for its inner margins.
    EXPECT_EQ(view.ClientWidth({2, 1007}), width({2, 1007}) - 4 - 2);
    // The log also leaves out 17 for its scroll bar.
    EXPECT_EQ(view.ClientWidth(log), width(log) - 4 - 17 - 2);
    // An unknown control has a client width of 0.
    EXPECT_EQ(view.ClientWidth({4, 1099}), 0);

    const Rect rect = *view.ControlRect(log);
    view.MoveControl(log, {rect.left, rect.top, rect.right + 30, rect.bottom});
    // Client width follows the control's current rectangle, here 30 pixels wider, with the same
    // deductions.
    EXPECT_EQ(view.ClientWidth(log), width(log) - 4 - 17 - 2);

    // A path too long for the status line is shortened to fit it.
    const std::wstring copying =
        L"Copying File  \"C:\\Program Files (x86)\\Quillon\\Carpentix 7\\Lang\\Carpentix_de.dat\"...";
    view.SetPathText(status, copying);
    const std::wstring shown = view.ControlText(status);
    // The shortened text keeps the start through "C:\" and the last path element with the trailing
    // text, with "..." in between, and fits the client width.
    EXPECT_LT(shown.size(), copying.size());
    EXPECT_LE(view.TextWidth(status, shown), view.ClientWidth(status));
    EXPECT_TRUE(shown.starts_with(L"Copying File  \"C:\\")) << platform::WideToUtf8(shown);
    EXPECT_TRUE(shown.ends_with(L"...\\Carpentix_de.dat\"...")) << platform::WideToUtf8(shown);
    // The transcript gets the shortened text, not the one passed in.
    EXPECT_EQ(transcript().back(), "text page4.1003: " + platform::WideToUtf8(shown));
}

}  // namespace
