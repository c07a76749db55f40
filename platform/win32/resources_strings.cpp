// String resources: RT_STRING bundles of 16 counted UTF-16 texts; string id
// n is entry n % 16 of bundle n / 16 + 1. The bundles are found through the
// layer's FindResourceExW, so that its fault rules reach strings too; the
// texts are UTF-16 like wchar_t here and are handed out in place.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/resources.h"
#include "platform/string_bundle.h"

namespace platform {

namespace {

static_assert(sizeof(wchar_t) == 2, "the texts of the bundles are used in place");

// Entry index of a bundle, in place; nullopt when the bundle ends before it.
std::optional<std::wstring_view> BundleEntry(std::span<const std::byte> bundle, UINT index) {
    const auto entry = StringBundleEntry(bundle, index);
    if (!entry) return std::nullopt;
    return std::wstring_view(reinterpret_cast<const wchar_t*>(entry->data()), entry->size() / 2);
}

// The text of string id in the module; nullopt, with the last error, when
// it is absent.
std::optional<std::wstring_view> FindString(HMODULE module, UINT id) {
    if (id > kLastStringId) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return std::nullopt;
    }
    const auto bundleName = static_cast<WORD>(id / kStringBundleSize + 1);
    const HRSRC bundle = FindResourceExW(module, RT_STRING, bundleName, LANG_NEUTRAL);
    if (bundle == nullptr) return std::nullopt;
    const std::span<const std::byte> bytes = ResourceBytes(module, bundle);
    if (bytes.data() == nullptr) return std::nullopt;
    const auto entry = BundleEntry(bytes, id % kStringBundleSize);
    if (!entry) SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return entry;
}

}  // namespace

int LoadStringW(HMODULE module, UINT id, wchar_t* buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::optional<std::wstring_view> text = FindString(module, id);
    if (bufferMax == 0) {
        // The text in place, not terminated, as the system hands it out:
        // the pointer is stored through the buffer argument.
        *reinterpret_cast<const wchar_t**>(buffer) = text ? text->data() : nullptr;
        return text ? static_cast<int>(text->size()) : 0;
    }
    const std::size_t length = text ? std::min(text->size(), static_cast<std::size_t>(bufferMax - 1)) : 0;
    if (length > 0) text->copy(buffer, length);
    buffer[length] = L'\0';
    return static_cast<int>(length);
}

std::wstring LoadStringText(HMODULE module, UINT id) {
    const std::optional<std::wstring_view> text = FindString(module, id);
    return text ? std::wstring(*text) : std::wstring();
}

}  // namespace platform
