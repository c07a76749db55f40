// The script view's windows: the frame and its pages with their controls as
// their layouts make them, and what the logic and the script have done to
// them since.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "ui/control_kind.h"
#include "ui/view.h"

namespace ui::script {

struct ControlState {
    ControlTraits traits;
    // Option buttons of one window with the same group number form a group.
    int group = 0;
    std::wstring text;
    bool enabled = true;
    bool visible = true;
    bool readOnly = false;
    // The most characters the user can type; nullopt: no limit.
    std::optional<int> limit;
    // In the client coordinates of its window; a window's own rectangle is
    // in frame client coordinates.
    Rect rect;
    bool checked = false;
    std::vector<ListItem> items;
    std::vector<int> images;
    int droppedWidth = 0;
    int selected = -1;
    int progress = 0;
    int minimum = 0;
    int maximum = 100;
};

class ScriptWindows {
public:
    // Makes window `window` (the frame or a page) with the controls of its
    // layout, in place of any it had. A page is hidden and lies at its
    // layout's position; the frame's rectangle is its client area.
    void Build(int window, const platform::DialogTemplate& layout);
    bool HasWindow(int window) const;

    // nullptr for a control the window does not have.
    ControlState* Find(ControlRef control);
    const ControlState* Find(ControlRef control) const;

    // The rectangle in frame client coordinates.
    std::optional<Rect> FrameRect(ControlRef control) const;
    // Moves the control to `rect`, given in frame client coordinates; a
    // page's controls move with it.
    void Place(ControlRef control, const Rect& rect);

    // The other option buttons of the control's group.
    std::vector<ControlRef> GroupMates(ControlRef control) const;

private:
    // Where a window's client area begins, in frame client coordinates.
    std::pair<int, int> Origin(int window) const;

    std::map<ControlRef, ControlState> controls_;
};

}  // namespace ui::script
