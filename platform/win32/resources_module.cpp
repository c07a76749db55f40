// Opening files for their resources, loading libraries to run with a limited
// search, releasing modules, and module paths.
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/resources.h"
#include "platform/win32/resources_module.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

constexpr DWORD kLoadLibraryAsDatafileExclusive = 0x00000040;
constexpr DWORD kDataFileModes =
    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE | kLoadLibraryAsDatafileExclusive;
constexpr DWORD kSearchModes = LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32;

// The system marks the handles of files mapped for their resources in the
// low bits; a module loaded to run has none set.
bool IsDataFileHandle(HMODULE module) { return (reinterpret_cast<std::uintptr_t>(module) & 3u) != 0; }

::HMODULE Native(HMODULE module) { return reinterpret_cast<::HMODULE>(module); }
HMODULE Ours(::HMODULE module) { return reinterpret_cast<HMODULE>(module); }

struct DataFile {
    std::wstring path;
    unsigned references = 0;
};

// The data-file modules that are loaded now. The lock is held across the
// system's release, so that an address the system hands out again is only
// registered after its earlier entry is gone.
class DataFiles {
public:
    static DataFiles& Instance() {
        static DataFiles files;
        return files;
    }

    void Add(HMODULE module, const std::wstring& path) {
        std::lock_guard lock(mutex_);
        DataFile& file = files_[module];
        if (file.references++ == 0) file.path = path;
    }

    bool Contains(HMODULE module) {
        std::lock_guard lock(mutex_);
        return files_.count(module) != 0;
    }

    std::optional<std::wstring> PathOf(HMODULE module) {
        std::lock_guard lock(mutex_);
        const auto found = files_.find(module);
        if (found == files_.end()) return std::nullopt;
        return found->second.path;
    }

    // False with ERROR_INVALID_HANDLE for a module that is not loaded.
    bool Release(HMODULE module) {
        std::lock_guard lock(mutex_);
        const auto found = files_.find(module);
        if (found == files_.end()) {
            ::SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        if (::FreeLibrary(Native(module)) == FALSE) return false;
        if (--found->second.references == 0) files_.erase(found);
        return true;
    }

private:
    std::mutex mutex_;
    std::map<HMODULE, DataFile> files_;
};

// The full path of a path as the system resolves it; the text itself when
// it cannot be resolved.
std::wstring FullPathOf(const wchar_t* path) {
    const ::DWORD needed = ::GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const ::DWORD written = ::GetFullPathNameW(path, needed, full.data(), nullptr);
    if (written == 0 || written >= needed) return path;
    full.resize(written);
    return full;
}

// The system's path of a module loaded as an image, however long.
std::wstring ImagePath(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const ::DWORD size = static_cast<::DWORD>(path.size());
        const ::DWORD written = ::GetModuleFileNameW(Native(module), path.data(), size);
        if (written == 0) return {};
        if (written < size) {
            path.resize(written);
            return path;
        }
        // Cut to the buffer: try again with more room, up to the longest
        // path the system has.
        if (size >= 0x8000) return {};
        path.resize(path.size() * 2);
    }
}

// Copies a path the way the system's GetModuleFileNameW does: cut to the
// buffer and still terminated, the result then equal to size.
DWORD CopyPath(const std::wstring& path, wchar_t* buffer, DWORD size) {
    if (path.size() < size) {
        path.copy(buffer, path.size());
        buffer[path.size()] = L'\0';
        return static_cast<DWORD>(path.size());
    }
    if (size > 0) {
        path.copy(buffer, size - 1);
        buffer[size - 1] = L'\0';
    }
    ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

}  // namespace

namespace win32 {

bool IsLoadedModule(HMODULE module) {
    if (!IsDataFileHandle(module) || DataFiles::Instance().Contains(module)) return true;
    ::SetLastError(ERROR_INVALID_HANDLE);
    return false;
}

std::wstring ModuleFilePath(HMODULE module) {
    if (!IsDataFileHandle(module)) return ImagePath(module);
    const auto path = DataFiles::Instance().PathOf(module);
    if (!path) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return {};
    }
    return *path;
}

}  // namespace win32

HMODULE LoadLibraryExW(const wchar_t* path, void* reserved, DWORD flags) {
    const bool searchModes = (flags & kSearchModes) != 0 && (flags & ~kSearchModes) == 0;
    if (path == nullptr || reserved != nullptr || ((flags & kDataFileModes) == 0 && !searchModes)) {
        // Only the data-file modes, or a library to run whose imports come
        // from its own folder and the system's alone.
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (searchModes) {
        if (faults::ShouldFail(faults::Operation::ModuleLoad, path)) return nullptr;
        // Never tried again without the flags: a system that does not know
        // them (before the update that brought them) fails the load.
        return Ours(::LoadLibraryExW(path, nullptr, flags));
    }
    const HMODULE module = Ours(::LoadLibraryExW(path, nullptr, flags));
    if (module != nullptr && IsDataFileHandle(module)) DataFiles::Instance().Add(module, FullPathOf(path));
    return module;
}

bool FreeLibrary(HMODULE module) {
    if (module == nullptr) {
        ::SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (IsDataFileHandle(module)) return DataFiles::Instance().Release(module);
    return ::FreeLibrary(Native(module)) != FALSE;
}

DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size) {
    if (buffer == nullptr && size > 0) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!IsDataFileHandle(module)) {
        const ::DWORD written = ::GetModuleFileNameW(Native(module), buffer, size);
        // A cut path ends in a terminator as documented since Vista; not
        // every implementation writes it (Wine, as Windows XP did).
        if (written == size && size > 0) {
            buffer[size - 1] = L'\0';
            ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        }
        return written;
    }
    const auto path = DataFiles::Instance().PathOf(module);
    if (!path) {
        ::SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    return CopyPath(*path, buffer, size);
}

}  // namespace platform
