// The module object behind HMODULE on this machine: a file's resources
// mapped read-only and parsed once, handed out in place; for a library
// loaded to run its code also the host loader's handle; for a system
// library the layer provides itself, its table of exports.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/posix/unique_fd.h"
#include "platform/posix/system_modules.h"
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

    // A system library ("advapi32.dll"): no file of its own, no resources.
    static std::unique_ptr<ModuleObject> ForSystem(std::wstring fileName,
                                                   std::span<const posix::SystemExport> exports);

    ModuleObject(const ModuleObject&) = delete;
    ModuleObject& operator=(const ModuleObject&) = delete;
    ~ModuleObject();

    const std::filesystem::path& hostPath() const { return hostPath_; }
    // The open file itself, so that its code is loaded from the very file
    // that was opened and is held, not from whatever the name leads to later.
    int imageFd() const { return image_.get(); }
    // The file's Windows path on the machine in use now (a Z: path outside
    // the machine's drives).
    std::wstring WindowsPath() const;
    const std::vector<ResourceEntry>& entries() const { return entries_; }
    bool Owns(HRSRC resource) const;

    // Converted copies of string resources that live as long as the module,
    // so that LoadString can hand out a pointer (texts are UTF-16 in the
    // file but wide strings here).
    const std::wstring& KeepString(unsigned id, std::wstring text);

    // The host loader's handle of a library loaded to run its code; the
    // module closes it when it is released.
    void AttachLibrary(void* library) { library_ = library; }
    void* library() const { return library_; }
    bool IsSystem() const { return !systemName_.empty(); }
    // "comctl32.dll" for a system library.
    const std::wstring& systemName() const { return systemName_; }
    std::span<const posix::SystemExport> exports() const { return exports_; }

    // Loads of the same library share one module: each LoadLibrary adds a
    // reference, each FreeLibrary drops one.
    void AddReference() { ++references_; }
    bool DropReference() { return --references_ == 0; }

private:
    ModuleObject() = default;

    posix::UniqueFd image_;  // the file, held open as an image in use
    void* mapping_ = nullptr;
    std::size_t mappingLength_ = 0;
    std::filesystem::path hostPath_;
    std::vector<ResourceEntry> entries_;
    std::mutex stringsMutex_;
    std::unordered_map<unsigned, std::wstring> strings_;
    void* library_ = nullptr;
    std::wstring systemName_;
    std::span<const posix::SystemExport> exports_;
    unsigned references_ = 1;
};

namespace posix {

// The module behind a handle: the running executable for nullptr (mapped
// once per process), a module from LoadLibraryExW that is still loaded, or
// nullptr (last error ERROR_INVALID_HANDLE).
ModuleObject* ResolveModule(HMODULE module);

// Keeps a module loaded until ReleaseModule; ReleaseModule is false for a
// handle that is not loaded. A module stays until its last reference is
// released; system libraries stay for the whole process.
HMODULE RegisterModule(std::unique_ptr<ModuleObject> module);
bool ReleaseModule(HMODULE module);

// A loaded module for which match is true, with one more reference taken
// (or without, when addReference is false); nullptr when there is none.
HMODULE FindLoadedModule(const std::function<bool(const ModuleObject&)>& match, bool addReference);

}  // namespace posix

namespace posix {

// The data-file modes: every mode that reads a file for its resources.
inline constexpr DWORD kDataFileModes =
    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE | LOAD_LIBRARY_AS_DATAFILE_EXCLUSIVE;

// LoadLibraryExW in a data-file mode: the file opened for its resources.
HMODULE LoadLibraryAsData(const wchar_t* path);

}  // namespace posix

}  // namespace platform
