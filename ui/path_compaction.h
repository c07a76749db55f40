// Shortening a text that holds a path so that it fits a width, the way the
// system's path compaction does: the last element stays whole, the front
// keeps as many characters as fit, and "..." stands for what was left out
// ("C:\Program Files\Quillon\Carpentix 7\Lang\de.dat" becomes
// "C:\Program Fi...\de.dat"). A path is never shortened beyond "..." and its
// last element; a text without any separator keeps its front instead.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace ui {

// The width of a text in the font it is shown in, in pixels.
using TextMeasure = std::function<int(std::wstring_view)>;

std::wstring CompactPath(std::wstring_view path, int width, const TextMeasure& measure);

}  // namespace ui
