// Loading modules to run their code: the system libraries the layer
// provides itself, and host libraries through the host's dynamic loader.

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <vector>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/posix/access_enforce.h"
#include "platform/posix/hostpath.h"
#include "platform/posix/machine.h"
#include "platform/posix/module_system.h"
#include "platform/posix/resources_module.h"
#include "platform/text.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

HMODULE FailModule(DWORD error) {
    SetLastError(error);
    return nullptr;
}

bool IsPlainName(std::wstring_view name) { return name.find_first_of(L"\\/:") == std::wstring_view::npos; }

bool HasExtension(std::wstring_view name) {
    const auto slash = name.find_last_of(L"\\/");
    return name.substr(slash == std::wstring_view::npos ? 0 : slash + 1).find(L'.') != std::wstring_view::npos;
}

// Folders searched for a library named without a path: the program's own
// folder, the system folder, the current folder.
std::vector<fs::path> SearchFolders() {
    std::vector<fs::path> folders;
    if (const ModuleObject* self = posix::ResolveModule(nullptr)) folders.push_back(self->hostPath().parent_path());
    if (const auto system = posix::GetSetting("folder.system")) {
        const auto mapped = posix::ToHostPath(Utf8ToWide(*system));
        if (mapped.error == ERROR_SUCCESS) folders.push_back(mapped.path);
    }
    std::error_code ec;
    folders.push_back(fs::current_path(ec));
    return folders;
}

// The host file a library name means; empty when there is none.
fs::path FindLibraryFile(std::wstring_view name) {
    std::vector<std::wstring> names{std::wstring(name)};
    if (!HasExtension(name)) names.push_back(std::wstring(name) + L".dll");
    std::error_code ec;
    for (const auto& candidate : names) {
        if (IsPlainName(candidate)) {
            for (const auto& folder : SearchFolders()) {
                const auto mapped = posix::ToWindowsPath(folder);
                if (!mapped) continue;
                const auto host = posix::ToHostPath(*mapped + L"\\" + candidate);
                if (host.error == ERROR_SUCCESS && fs::is_regular_file(host.path, ec)) return host.path;
            }
            continue;
        }
        const auto host = posix::ToHostPath(candidate);
        if (host.error == ERROR_SUCCESS && fs::is_regular_file(host.path, ec)) return host.path;
    }
    return {};
}

bool SameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

HMODULE LoadedLibrary(const fs::path& host, bool addReference) {
    return posix::FindLoadedModule(
        [&](const ModuleObject& module) { return module.library() != nullptr && SameFile(module.hostPath(), host); },
        addReference);
}

HMODULE LoadHostLibrary(const fs::path& host) {
    if (HMODULE loaded = LoadedLibrary(host, true)) return loaded;
    DWORD error = ERROR_SUCCESS;
    auto module = ModuleObject::Open(host, &error);
    if (module == nullptr) return FailModule(error);
    // The code comes from the descriptor just opened and held, never from
    // the name again: nothing swapped in under it meanwhile is run.
    const std::string opened = "/proc/self/fd/" + std::to_string(module->imageFd());
    void* library = ::dlopen(opened.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return FailModule(ERROR_BAD_EXE_FORMAT);
    module->AttachLibrary(library);
    return posix::RegisterModule(std::move(module));
}

FARPROC ToProc(void* address) {
    FARPROC proc = nullptr;
    static_assert(sizeof proc == sizeof address);
    std::memcpy(&proc, &address, sizeof proc);
    return proc;
}

FARPROC FailProc(DWORD error) {
    SetLastError(error);
    return nullptr;
}

FARPROC SystemExportOf(const ModuleObject& module, const char* name) {
    if (posix::ExportHidden(module.systemName(), name)) return FailProc(ERROR_PROC_NOT_FOUND);
    for (const auto& entry : module.exports()) {
        if (std::strcmp(entry.name, name) == 0) return entry.address;
    }
    return FailProc(ERROR_PROC_NOT_FOUND);
}

// A loaded host library whose file is called name (".dll" optional).
HMODULE LoadedLibraryNamed(std::wstring_view name) {
    const std::wstring withExtension = std::wstring(name) + L".dll";
    return posix::FindLoadedModule(
        [&](const ModuleObject& module) {
            if (module.library() == nullptr) return false;
            const std::wstring file = Utf8ToWide(module.hostPath().filename().string());
            return EqualsIgnoreCase(file, name) || (!HasExtension(name) && EqualsIgnoreCase(file, withExtension));
        },
        false);
}

}  // namespace

HMODULE LoadLibraryW(const wchar_t* name) {
    if (name == nullptr || *name == L'\0') return FailModule(ERROR_INVALID_PARAMETER);
    if (faults::ShouldFail(faults::Operation::ModuleLoad, name)) return nullptr;
    if (HMODULE system = posix::SystemModule(name, true)) return system;
    const fs::path host = FindLibraryFile(name);
    if (host.empty()) return FailModule(ERROR_MOD_NOT_FOUND);
    if (!posix::files::MayExecute(host)) return nullptr;
    return LoadHostLibrary(host);
}

HMODULE LoadLibraryExW(const wchar_t* path, void* reserved, DWORD flags) {
    if (path == nullptr || reserved != nullptr) return FailModule(ERROR_INVALID_PARAMETER);
    if ((flags & posix::kDataFileModes) != 0) return posix::LoadLibraryAsData(path);
    if (flags == 0 || (flags & ~(LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32)) != 0) {
        // Loading through the standard search order is LoadLibraryW's.
        return FailModule(ERROR_INVALID_PARAMETER);
    }
    // A library in its own folder must be named with its full path; a
    // plain name is looked for in the system folder only.
    if (IsPlainName(path)) {
        if ((flags & LOAD_LIBRARY_SEARCH_SYSTEM32) == 0) return FailModule(ERROR_INVALID_PARAMETER);
        if (HMODULE system = posix::SystemModule(path, true)) return system;
        return FailModule(ERROR_MOD_NOT_FOUND);
    }
    if ((flags & LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR) == 0 || !IsAbsolutePath(path)) {
        return FailModule(ERROR_INVALID_PARAMETER);
    }
    return LoadLibraryW(path);
}

HMODULE GetModuleHandleW(const wchar_t* name) {
    if (name == nullptr) return nullptr;  // the running executable
    if (HMODULE system = posix::SystemModule(name, false)) return system;
    if (IsPlainName(name)) {
        HMODULE loaded = LoadedLibraryNamed(name);
        return loaded != nullptr ? loaded : FailModule(ERROR_MOD_NOT_FOUND);
    }
    const fs::path host = FindLibraryFile(name);
    HMODULE loaded = host.empty() ? nullptr : LoadedLibrary(host, false);
    return loaded != nullptr ? loaded : FailModule(ERROR_MOD_NOT_FOUND);
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    // Exports by ordinal (a small number in place of the name) are not kept.
    if (reinterpret_cast<std::uintptr_t>(name) < 0x10000) return FailProc(ERROR_PROC_NOT_FOUND);
    if (module == nullptr) {
        void* self = ::dlopen(nullptr, RTLD_NOW);
        void* address = self == nullptr ? nullptr : ::dlsym(self, name);
        if (self != nullptr) ::dlclose(self);  // the program itself stays loaded
        return address != nullptr ? ToProc(address) : FailProc(ERROR_PROC_NOT_FOUND);
    }
    const ModuleObject* object = posix::ResolveModule(module);
    if (object == nullptr) return FailProc(ERROR_MOD_NOT_FOUND);
    if (object->IsSystem()) return SystemExportOf(*object, name);
    void* address = object->library() == nullptr ? nullptr : ::dlsym(object->library(), name);
    return address != nullptr ? ToProc(address) : FailProc(ERROR_PROC_NOT_FOUND);
}

}  // namespace platform
