// The script view's controls: what the logic sets and reads back. Each
// change is written when the value changes, never when it stays.

#include <algorithm>

#include "ui/dialog_units.h"
#include "ui/path_compaction.h"
#include "ui/script/script_view.h"

namespace ui {

namespace {

using script::ControlName;
using script::ControlState;

// The parts of a control's width that text cannot use, in pixels: a sunken
// border on each side, a vertical scroll bar, an edit field's inner margin on
// each side.
constexpr int kBorderWidth = 2;
// ClientWidth subtracts these widths: a 100-pixel bordered edit field with a scroll bar leaves 100
// - 4 - 17 - 2 = 77 pixels for text.
constexpr int kScrollBarWidth = 17;
constexpr int kEditMargin = 1;

// Written as left,top,right,bottom; the rect {10,20,110,40} gives "10,20,110,40".
std::string RectText(const Rect& rect) {
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// Any negative index stands for no selection and is written as "none".
std::string ItemNumber(int index) { return index < 0 ? std::string("none") : std::to_string(index); }

// {3,5} gives "3,5"; an empty list gives "none".
std::string NumberList(const std::vector<int>& numbers) {
    if (numbers.empty()) return "none";
    std::string text;
    for (int number : numbers) text += (text.empty() ? "" : ",") + std::to_string(number);
    return text;
}

// Every character counts as kDialogBaseUnitX pixels wide, so "abc" measures 3 * kDialogBaseUnitX.
int MeasureText(std::wstring_view text) { return static_cast<int>(text.size()) * kDialogBaseUnitX; }

}  // namespace

// Setters go through Named, which writes a missing-control line. Getters use Find, which writes
// nothing, so reading a missing control is silent and returns a default: empty text, false, -1 or
// 0.
ControlState* ScriptView::Named(ControlRef control) {
    ControlState* state = windows_.Find(control);
    if (state == nullptr) transcript_.Line("missing-control " + ControlName(control));
    return state;
}

std::optional<Rect> ScriptView::ControlRect(ControlRef control) const { return windows_.FrameRect(control); }

void ScriptView::MoveControl(ControlRef control, const Rect& rect) {
    // An unchanged rectangle writes no move line.
    if (Named(control) == nullptr || windows_.FrameRect(control) == rect) return;
    windows_.Place(control, rect);
    transcript_.Line("move " + ControlName(control) + ": " + RectText(rect));
}

void ScriptView::SetControlText(ControlRef control, const std::wstring& text) {
    ControlState* state = Named(control);
    // Setting the same text again writes nothing.
    if (state == nullptr || state->text == text) return;
    state->text = text;
    transcript_.Text("text " + ControlName(control) + ": ", text);
}

std::wstring ScriptView::ControlText(ControlRef control) const {
    const ControlState* state = Find(control);
    return state == nullptr ? std::wstring() : state->text;
}

void ScriptView::EnableControl(ControlRef control, bool enabled) {
    ControlState* state = Named(control);
    if (state == nullptr || state->enabled == enabled) return;
    state->enabled = enabled;
    transcript_.Line(std::string(enabled ? "enable " : "disable ") + ControlName(control));
}

bool ScriptView::IsControlEnabled(ControlRef control) const {
    const ControlState* state = Find(control);
    return state != nullptr && state->enabled;
}

void ScriptView::ShowControl(ControlRef control, bool visible) {
    ControlState* state = Named(control);
    if (state == nullptr || state->visible == visible) return;
    state->visible = visible;
    transcript_.Line(std::string(visible ? "show " : "hide ") + ControlName(control));
}

bool ScriptView::IsControlVisible(ControlRef control) const {
    const ControlState* state = Find(control);
    return state != nullptr && state->visible;
}

void ScriptView::SetPathText(ControlRef control, const std::wstring& text) {
    if (Named(control) == nullptr) return;
    // The path is compacted to the control's text width, using the same measure as TextWidth. The
    // Named check runs first, so a missing control writes one missing-control line and
    // SetControlText is never reached.
    SetControlText(control, CompactPath(text, ClientWidth(control), MeasureText));
}

int ScriptView::TextWidth(ControlRef /*control*/, const std::wstring& text) const { return MeasureText(text); }

int ScriptView::ClientWidth(ControlRef control) const {
    const ControlState* state = Find(control);
    const std::optional<Rect> rect = windows_.FrameRect(control);
    // A missing control, or one with no rectangle, has width 0; the std::max below also keeps the
    // result from going negative.
    if (state == nullptr || !rect) return 0;
    int width = rect->right - rect->left;
    if (state->traits.border) width -= 2 * kBorderWidth;
    if (state->traits.verticalScrollBar) width -= kScrollBarWidth;
    if (state->traits.kind == ControlKind::Edit) width -= 2 * kEditMargin;
    return std::max(width, 0);
}

void ScriptView::SetTextLimit(ControlRef control, int characters) {
    ControlState* state = Named(control);
    // The limit is optional, so the first call always writes a line, even when its value is the
    // same as a default.
    if (state == nullptr || state->limit == characters) return;
    state->limit = characters;
    transcript_.Line("limit " + ControlName(control) + ": " + std::to_string(characters));
}

void ScriptView::SetReadOnly(ControlRef control, bool readOnly) {
    ControlState* state = Named(control);
    if (state == nullptr || state->readOnly == readOnly) return;
    state->readOnly = readOnly;
    transcript_.Line(std::string(readOnly ? "readonly " : "editable ") + ControlName(control));
}

void ScriptView::FocusWithTextSelected(ControlRef control) {
    if (Named(control) == nullptr) return;
    transcript_.Line("focus " + ControlName(control));
}

void ScriptView::AppendText(ControlRef control, const std::wstring& text) {
    ControlState* state = Named(control);
    if (state == nullptr) return;
    // Appending writes a line on every call, even for empty text, unlike the setters, which write
    // only changes.
    state->text += text;
    transcript_.Text("append " + ControlName(control) + ": ", text);
}

void ScriptView::ScrollToTop(ControlRef control) {
    if (Named(control) == nullptr) return;
    transcript_.Line("scroll " + ControlName(control) + ": top");
}

void ScriptView::SetChecked(ControlRef control, bool checked) {
    ControlState* state = Named(control);
    if (state == nullptr || state->checked == checked) return;
    state->checked = checked;
    transcript_.Line("check " + ControlName(control) + (checked ? ": 1" : ": 0"));
}

bool ScriptView::IsChecked(ControlRef control) const {
    const ControlState* state = Find(control);
    return state != nullptr && state->checked;
}

void ScriptView::SetListImages(ControlRef control, const std::vector<int>& iconResources) {
    ControlState* state = Named(control);
    if (state == nullptr || state->images == iconResources) return;
    state->images = iconResources;
    transcript_.Line("images " + ControlName(control) + ": " + NumberList(iconResources));
}

void ScriptView::SetDroppedWidth(ControlRef control, int width) {
    ControlState* state = Named(control);
    if (state == nullptr || state->droppedWidth == width) return;
    state->droppedWidth = width;
    transcript_.Line("dropped-width " + ControlName(control) + ": " + std::to_string(width));
}

void ScriptView::SetListItems(ControlRef control, const std::vector<ListItem>& items) {
    ControlState* state = Named(control);
    if (state == nullptr) return;
    std::vector<ListItem> list = items;
    // Image numbers below -1 are raised to -1, so -5 and -1 compare equal and are both written as
    // "none".
    for (ListItem& item : list) item.image = std::max(item.image, -1);
    // An unchanged list writes no items lines.
    if (state->items != list) {
        state->items = std::move(list);
        const std::string name = ControlName(control);
        transcript_.Line("items " + name + ": " + std::to_string(state->items.size()));
        for (std::size_t i = 0; i < state->items.size(); ++i) {
            transcript_.Text("item " + name + " " + std::to_string(i) + " image=" + ItemNumber(state->items[i].image) +
                                 ": ",
                             state->items[i].text);
        }
    }
    // The selection is cleared on every call, even when the list is unchanged; a line is written
    // only if something was selected.
    SelectItem(control, -1);
}

void ScriptView::SelectItem(ControlRef control, int index) {
    ControlState* state = Named(control);
    if (state == nullptr) return;
    // An out-of-range index, such as 5 in a three-item list, becomes -1 and clears the selection.
    const bool named = index >= 0 && static_cast<std::size_t>(index) < state->items.size();
    const int selected = named ? index : -1;
    if (state->selected == selected) return;
    state->selected = selected;
    transcript_.Line("select " + ControlName(control) + ": " + ItemNumber(selected));
}

int ScriptView::SelectedItem(ControlRef control) const {
    const ControlState* state = Find(control);
    return state == nullptr ? -1 : state->selected;
}

void ScriptView::SetProgressRange(ControlRef control, int minimum, int maximum) {
    ControlState* state = Named(control);
    if (state == nullptr) return;
    // An inverted range collapses to its minimum: 10,5 becomes 10,10.
    maximum = std::max(minimum, maximum);
    if (state->minimum != minimum || state->maximum != maximum) {
        state->minimum = minimum;
        state->maximum = maximum;
        transcript_.Line("range " + ControlName(control) + ": " + std::to_string(minimum) + "," +
                         std::to_string(maximum));
    }
    // The current progress is clamped into the new range: progress 50 with a new range of 0,20
    // becomes 20 and writes a progress line.
    SetProgress(control, state->progress);
}

void ScriptView::SetProgress(ControlRef control, int position) {
    ControlState* state = Named(control);
    if (state == nullptr) return;
    // The position is clamped to the stored range, so a value the logic sets above the maximum is
    // stored and written as the maximum.
    const int clamped = std::clamp(position, state->minimum, state->maximum);
    if (state->progress == clamped) return;
    state->progress = clamped;
    transcript_.Line("progress " + ControlName(control) + ": " + std::to_string(clamped));
}

int ScriptView::Progress(ControlRef control) const {
    // A missing control reads as progress 0.
    const ControlState* state = Find(control);
    return state == nullptr ? 0 : state->progress;
}

}  // namespace ui
