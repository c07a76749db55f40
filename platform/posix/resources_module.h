// The module object behind HMODULE on this machine: a file's resources
// mapped read-only and parsed once, handed out in place.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/res_file.h"
#include "platform/resources.h"

namespace platform {

class ModuleObject {
public:
    // Maps the resources a host file carries. A file without resources
    // gives a module without entries; nullptr with *error when the file
    // cannot be opened or mapped. openAs, when given, is the name the file
    // is opened by (/proc/self/exe for the running executable).
    static std::unique_ptr<ModuleObject> Open(const std::filesystem::path& host, DWORD* error,
                                              const std::filesystem::path& openAs = {});

    ModuleObject(const ModuleObject&) = delete;
    ModuleObject& operator=(const ModuleObject&) = delete;
    ~ModuleObject();

    const std::filesystem::path& hostPath() const { return hostPath_; }
    // The file's Windows path on the machine in use now (a Z: path outside
    // the machine's drives).
    std::wstring WindowsPath() const;
    const std::vector<ResourceEntry>& entries() const { return entries_; }
    bool Owns(HRSRC resource) const;

    // Converted copies of string resources that live as long as the module,
    // so that LoadString can hand out a pointer (texts are UTF-16 in the
    // file but wide strings here).
    const std::wstring& KeepString(unsigned id, std::wstring text);

private:
    ModuleObject() = default;

    void* mapping_ = nullptr;
    std::size_t mappingLength_ = 0;
    std::filesystem::path hostPath_;
    std::vector<ResourceEntry> entries_;
    std::mutex stringsMutex_;
    std::unordered_map<unsigned, std::wstring> strings_;
};

namespace posix {

// The module behind a handle: the running executable for nullptr (mapped
// once per process), a module from LoadLibraryExW that is still loaded, or
// nullptr (last error ERROR_INVALID_HANDLE).
ModuleObject* ResolveModule(HMODULE module);

// Keeps a module loaded until ReleaseModule; ReleaseModule is false for a
// handle that is not loaded.
HMODULE RegisterModule(std::unique_ptr<ModuleObject> module);
bool ReleaseModule(HMODULE module);

}  // namespace posix

}  // namespace platform
