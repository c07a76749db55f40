/*
 * Converts window places to and from the frame's client coordinates. RectInFrame maps a window's
 * screen rectangle into the frame. PlaceInFrame maps a frame point into the window's own parent
 * before moving it. SetClientSize adds the border and caption to the wanted client size. A combo
 * box is made taller by its opened list, so its closed box still matches the rectangle.
 */
#include <algorithm>

#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_geometry.h"
#include "ui/win32/win32_api.h"

namespace ui {

namespace {

// How far the opened list reaches below the list's closed box: a combo box
// is sized with its opened list, while its window shows the closed box.
int OpenedListBelow(HWND list) {
    RECT window{};
    RECT opened{};
    if (!GetWindowRect(list, &window)) return 0;
    // The dropped rectangle is in screen coordinates like the window rectangle, so the bottoms
    // compare directly.
    if (SendMessageW(list, CB_GETDROPPEDCONTROLRECT, 0, reinterpret_cast<LPARAM>(&opened)) == 0) return 0;
    return std::max(0, static_cast<int>(opened.bottom - window.bottom));
}

}  // namespace

Rect RectInFrame(HWND frame, HWND window) {
    RECT rect{};
    if (window == frame) {
        GetClientRect(frame, &rect);
        return {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    }
    GetWindowRect(window, &rect);
    // Both corners are mapped, so right and bottom stay edges, not a width and height.
    MapWindowPoints(HWND_DESKTOP, frame, reinterpret_cast<POINT*>(&rect), 2);
    return {rect.left, rect.top, rect.right, rect.bottom};
}

void PlaceInFrame(HWND frame, HWND window, const Rect& rect) {
    POINT topLeft{rect.left, rect.top};
    HWND parent = GetAncestor(window, GA_PARENT);
    // A page's control has the page as parent, and SetWindowPos expects the parent's client
    // coordinates.
    if (parent != nullptr && parent != frame) MapWindowPoints(frame, parent, &topLeft, 1);
    const int extra = IsList(window) ? OpenedListBelow(window) : 0;
    SetWindowPos(window, nullptr, topLeft.x, topLeft.y, rect.right - rect.left, rect.bottom - rect.top + extra,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void SetClientSize(HWND window, int width, int height) {
    RECT outer{};
    RECT client{};
    if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client)) return;
    // Example: an outer width of 416 and a client width of 400 give 16, so a wanted width of 500
    // sets the window to 516.
    const int frameWidth = (outer.right - outer.left) - (client.right - client.left);
    const int frameHeight = (outer.bottom - outer.top) - (client.bottom - client.top);
    SetWindowPos(window, nullptr, 0, 0, width + frameWidth, height + frameHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace ui
