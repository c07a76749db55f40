#include "ui/path_compaction.h"

#include <optional>

#include "platform/path.h"

namespace ui {

namespace {

constexpr std::wstring_view kEllipsis = L"...";

// Where the last element begins, counting its separator: trailing separators
// belong to it, so a folder path ending in "\" keeps its folder's name.
// npos when the text has no separator before its last element.
std::size_t LastElementStart(std::wstring_view path) {
    std::size_t end = path.size();
    while (end > 0 && platform::IsSeparator(path[end - 1])) --end;
    for (std::size_t i = end; i > 0; --i) {
        if (platform::IsSeparator(path[i - 1])) return i - 1;
    }
    return std::wstring_view::npos;
}

// The longest front of `front` (never all of it) that fits with the ellipsis
// and `tail` behind it; nullopt when not even the bare ellipsis fits.
std::optional<std::wstring> LongestFitting(std::wstring_view front, std::wstring_view tail, int width,
                                           const TextMeasure& measure) {
    for (std::size_t keep = front.size(); keep-- > 0;) {
        std::wstring candidate(front.substr(0, keep));
        candidate += kEllipsis;
        candidate += tail;
        if (measure(candidate) <= width) return candidate;
    }
    return std::nullopt;
}

}  // namespace

std::wstring CompactPath(std::wstring_view path, int width, const TextMeasure& measure) {
    if (measure(path) <= width) return std::wstring(path);
    const std::size_t split = LastElementStart(path);
    if (split == std::wstring_view::npos) {
        // A name alone: its front and the ellipsis.
        return LongestFitting(path, {}, width, measure).value_or(std::wstring(kEllipsis));
    }
    const std::wstring_view tail = path.substr(split);
    return LongestFitting(path.substr(0, split), tail, width, measure)
        .value_or(std::wstring(kEllipsis) + std::wstring(tail));
}

}  // namespace ui
