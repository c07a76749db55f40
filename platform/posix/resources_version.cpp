// Version information of a file: its RT_VERSION resource 1, any language.
#include <algorithm>
#include <cstring>

#include "platform/error.h"
#include "platform/resources.h"

namespace platform {

namespace {

constexpr WORD kVersionName = 1;

// Loads the file for its resources, finds its version resource and hands
// the bytes to use; false with the last error set.
template <typename Use>
bool WithVersionResource(const wchar_t* path, Use use) {
    const HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (module == nullptr) return false;
    const HRSRC resource = FindResourceExW(module, RT_VERSION, kVersionName, LANG_NEUTRAL);
    if (resource != nullptr) use(ResourceBytes(module, resource));
    FreeLibrary(module);
    return resource != nullptr;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(const wchar_t* path, DWORD* handle) {
    if (handle != nullptr) *handle = 0;
    DWORD size = 0;
    const bool found = WithVersionResource(path, [&](std::span<const std::byte> bytes) {
        size = static_cast<DWORD>(bytes.size());
    });
    if (found && size == 0) SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return size;
}

bool GetFileVersionInfoW(const wchar_t* path, DWORD /*handle*/, DWORD length, void* data) {
    if (data == nullptr || length == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    // As much of the resource as the buffer holds; the queries stay inside
    // what was copied.
    return WithVersionResource(path, [&](std::span<const std::byte> bytes) {
        std::memcpy(data, bytes.data(), std::min<std::size_t>(length, bytes.size()));
    });
}

}  // namespace platform
