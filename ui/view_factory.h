// Chooses the screen of a run: the script view when INSTALLER_SCRIPT names a
// script file; else the windowed view where there is a display; else the
// terminal view when standard input and output are a terminal; else none.
// The windowed view is passed in so that this library does not depend on
// the window toolkit.
#pragma once

#include <functional>
#include <memory>

#include "ui/screen.h"

namespace ui {

using WindowedViewFactory = std::function<std::unique_ptr<Screen>()>;

// Whether a window system is there to show windows on (platform/desktop.h).
bool HasDisplay();

// nullptr when no screen is there: no script, no display, no terminal.
// Throws script::RefusedFile when the environment names a script or
// transcript the run may not use (ui/script/environment_files.h).
std::unique_ptr<Screen> CreateView(const WindowedViewFactory& createWindowedView);

}  // namespace ui
