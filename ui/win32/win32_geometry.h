// Rectangles of the frame, its pages and their controls in the frame's
// client coordinates, the one coordinate system the logic works in.
#pragma once

#include "ui/view.h"
#include "ui/win32/win32_api.h"

namespace ui {

// The frame's client area (from 0, 0), or a window inside the frame.
Rect RectInFrame(HWND frame, HWND window);

// Moves and sizes a window inside the frame to `rect`. A list keeps the
// room of its opened list below the closed box the rectangle describes.
void PlaceInFrame(HWND frame, HWND window, const Rect& rect);

// Sizes a window so that its client area is width x height, keeping its
// position: the frame has no sizing border, the logic alone sets its size.
void SetClientSize(HWND window, int width, int height);

}  // namespace ui
