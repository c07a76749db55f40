// String resources: RT_STRING bundles of 16 counted UTF-16 texts; string id
// n is entry n % 16 of bundle n / 16 + 1.
#include <algorithm>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/posix/resources_module.h"
#include "platform/string_bundle.h"
#include "platform/text.h"

namespace platform {

namespace {


// The text of string id, kept by the module; nullptr when it is absent.
const std::wstring* FindString(HMODULE handle, UINT id) {
    if (id > kLastStringId) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    const auto bundleName = static_cast<WORD>(id / kStringBundleSize + 1);
    const HRSRC bundle = FindResourceExW(handle, RT_STRING, bundleName, LANG_NEUTRAL);
    if (bundle == nullptr) return nullptr;
    ModuleObject* module = posix::ResolveModule(handle);
    if (module == nullptr) return nullptr;
    const auto entry = StringBundleEntry(bundle->data, id % kStringBundleSize);
    if (!entry) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return nullptr;
    }
    return &module->KeepString(id, Utf16LeBytesToWide(*entry));
}

}  // namespace

int LoadStringW(HMODULE module, UINT id, wchar_t* buffer, int bufferMax) {
    if (buffer == nullptr || bufferMax < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring* text = FindString(module, id);
    if (bufferMax == 0) {
        // The text in place: wchar_t* stored through the buffer argument.
        const wchar_t* found = text != nullptr ? text->c_str() : nullptr;
        *reinterpret_cast<const wchar_t**>(buffer) = found;
        return text != nullptr ? static_cast<int>(text->size()) : 0;
    }
    const std::size_t length = text == nullptr ? 0 : std::min(text->size(), static_cast<std::size_t>(bufferMax - 1));
    if (length > 0) std::copy_n(text->begin(), length, buffer);
    buffer[length] = L'\0';
    return static_cast<int>(length);
}

std::wstring LoadStringText(HMODULE module, UINT id) {
    const std::wstring* text = FindString(module, id);
    return text != nullptr ? *text : std::wstring();
}

}  // namespace platform
