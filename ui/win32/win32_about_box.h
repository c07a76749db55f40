// The About box as a system dialog built from its dialog resource, with the
// logic's caption and texts in place of the layout's.
#pragma once

#include "ui/view.h"
#include "ui/win32/win32_api.h"

namespace ui {

// Shows the box modally over `owner` until OK (or Escape, or the close box)
// closes it. Without its layout the box's texts are shown in a message box.
void RunAboutDialog(HWND owner, const AboutBox& box);

}  // namespace ui
