// Chooses the screen of a run: the script view when INSTALLER_SCRIPT names a
// script file, else the windowed view. The windowed view is passed in so that
// this library does not depend on the window toolkit.
#pragma once

#include <functional>
#include <memory>

#include "ui/screen.h"

namespace ui {

using WindowedViewFactory = std::function<std::unique_ptr<Screen>()>;

std::unique_ptr<Screen> CreateView(const WindowedViewFactory& createWindowedView);

}  // namespace ui
