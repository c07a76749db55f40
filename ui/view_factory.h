// Chooses the view of a run: the script view when INSTALLER_SCRIPT names a
// script file, else the windowed view. The windowed view is passed in so that
// this library does not depend on the window toolkit.
#pragma once

#include <functional>
#include <memory>

#include "ui/view.h"

namespace ui {

using WindowedViewFactory = std::function<std::unique_ptr<View>()>;

std::unique_ptr<View> CreateView(const WindowedViewFactory& createWindowedView);

}  // namespace ui
