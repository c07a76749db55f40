// Whether this session can show windows at all.
#pragma once

namespace platform {

// On Windows the interactive desktop; on the POSIX machine a display:
// DISPLAY, WAYLAND_DISPLAY, or QT_QPA_PLATFORM naming one of the toolkit's
// own platforms (offscreen among them).
bool HasDesktop();

}  // namespace platform
