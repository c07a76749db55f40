// The wizard in the system's own windows: Qt windows on the POSIX machine
// (ui/qt), native dialogs on Windows (ui/win32). Each realisation defines
// this one function; the installer's program links the one of its system.
#pragma once

#include <memory>

#include "ui/screen.h"

namespace ui {

std::unique_ptr<Screen> CreateWindowedView();

}  // namespace ui
