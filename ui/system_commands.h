// The system's own commands of a window's system menu, by the numbers the
// system gives them; the logic deletes and greys these entries, and a view
// with a menu of its own carries them.
#pragma once

namespace ui {

inline constexpr int kSizeCommand = 0xF000;
inline constexpr int kMoveCommand = 0xF010;
inline constexpr int kMinimizeCommand = 0xF020;
inline constexpr int kMaximizeCommand = 0xF030;
inline constexpr int kCloseCommand = 0xF060;
inline constexpr int kRestoreCommand = 0xF120;

}  // namespace ui
