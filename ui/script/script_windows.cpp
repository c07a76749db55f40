/*
 * Keeps one map from (window, id) to control state, filled from dialog layouts and then read and
 * changed by the rest of the view. Build replaces a window's entries with those of its layout's
 * items, plus an entry under kWholeWindow that holds the window's own rectangle; HasWindow looks
 * for that entry. A control's rectangle is stored relative to its window's client area, and Origin
 * reads the page's own rectangle so that FrameRect and Place can convert to and from frame client
 * coordinates. GroupMates relies on the group numbers that Build assigns.
 */
#include "ui/script/script_windows.h"

#include <limits>
#include <utility>

#include "ui/dialog_units.h"

namespace ui::script {

namespace {

Rect Shifted(const Rect& rect, int dx, int dy) {
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

// The title becomes the text only when it is a name rather than a number, and the rectangle is
// converted from dialog units to pixels.
ControlState StateOfItem(const platform::DialogItem& item) {
    ControlState state;
    state.traits = TraitsOf(item);
    if (!item.title.IsNumber()) state.text = item.title.name;
    state.enabled = state.traits.enabled;
    state.visible = state.traits.visible;
    state.readOnly = state.traits.readOnly;
    state.rect = DialogToPixels(item.rect);
    return state;
}

}  // namespace

void ScriptWindows::Build(int window, const platform::DialogTemplate& layout) {
    // Erases every key from {window, INT_MIN} to {window, INT_MAX}, so a rebuild also drops
    // controls that only the window's old layout had.
    const auto first = controls_.lower_bound({window, std::numeric_limits<int>::min()});
    const auto last = controls_.upper_bound({window, std::numeric_limits<int>::max()});
    controls_.erase(first, last);

    ControlState self;
    self.visible = false;
    self.rect = DialogToPixels(layout.rect);
    // The frame's rectangle is moved to the origin, which makes it its client area: a layout at
    // (10,20,310,220) becomes (0,0,300,200).
    if (window == kFrameWindow) self.rect = Shifted(self.rect, -self.rect.left, -self.rect.top);
    controls_[{window, kWholeWindow}] = self;

    // A group runs from an item with the group style to the next one.
    int group = 0;
    for (const platform::DialogItem& item : layout.items) {
        ControlState state = StateOfItem(item);
        // Items before the first group-start item stay in group 0, and each group-start item opens
        // the next number.
        if (state.traits.groupStart) ++group;
        state.group = group;
        // Skipped items still count for grouping, because the increment has already run. An item
        // whose id is kWholeWindow is dropped so that it never overwrites the window's own entry.
        if (IsUnnamedItem(item) || item.id == kWholeWindow) continue;
        controls_[{window, static_cast<int>(item.id)}] = std::move(state);
    }
}

bool ScriptWindows::HasWindow(int window) const { return controls_.contains({window, kWholeWindow}); }

ControlState* ScriptWindows::Find(ControlRef control) {
    const auto found = controls_.find(control);
    return found == controls_.end() ? nullptr : &found->second;
}

const ControlState* ScriptWindows::Find(ControlRef control) const {
    const auto found = controls_.find(control);
    return found == controls_.end() ? nullptr : &found->second;
}

// The frame's origin is (0,0). A page's origin is its own top-left corner, and an unknown page
// also gives (0,0).
std::pair<int, int> ScriptWindows::Origin(int window) const {
    if (window == kFrameWindow) return {0, 0};
    const ControlState* page = Find({window, kWholeWindow});
    return page == nullptr ? std::pair{0, 0} : std::pair{page->rect.left, page->rect.top};
}

std::optional<Rect> ScriptWindows::FrameRect(ControlRef control) const {
    const ControlState* state = Find(control);
    if (state == nullptr) return std::nullopt;
    // A window's own rectangle is already stored in frame coordinates.
    if (control.id == kWholeWindow) return state->rect;
    const auto [x, y] = Origin(control.window);
    // For example, with the page at left 12, top 40, a control at (5,5,50,20) gives (17,45,62,60).
    return Shifted(state->rect, x, y);
}

void ScriptWindows::Place(ControlRef control, const Rect& rect) {
    ControlState* state = Find(control);
    if (state == nullptr) return;
    if (control.id == kWholeWindow) {
        state->rect = rect;
        return;
    }
    const auto [x, y] = Origin(control.window);
    // This is the inverse of FrameRect, so a rectangle that Place stores is returned unchanged by
    // FrameRect.
    state->rect = Shifted(rect, -x, -y);
}

std::vector<ControlRef> ScriptWindows::GroupMates(ControlRef control) const {
    std::vector<ControlRef> mates;
    const ControlState* self = Find(control);
    if (self == nullptr) return mates;
    // Scans the whole map, skipping other windows and each window's own entry.
    for (const auto& [other, state] : controls_) {
        if (other.window == control.window && other != control && other.id != kWholeWindow &&
            state.traits.kind == ControlKind::OptionButton && state.group == self->group) {
            mates.push_back(other);
        }
    }
    return mates;
}

}  // namespace ui::script
