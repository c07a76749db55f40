/*
 * Copies the path into a zeroed MAX_PATH buffer, where the shell quotes it in place, and returns
 * the buffer's text.
 */
#include "engine/shown_path.h"

#include <algorithm>
#include <array>

#include "platform/path.h"

namespace engine {

std::wstring ShownPath(const std::wstring& path) {
    std::array<wchar_t, platform::MAX_PATH> buffer{};
    if (path.size() >= buffer.size()) return path;
    std::copy(path.begin(), path.end(), buffer.begin());
    platform::PathQuoteSpacesW(buffer.data());
    return buffer.data();
}

}  // namespace engine
