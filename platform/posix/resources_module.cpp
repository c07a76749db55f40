#include "platform/posix/image_lock.h"
#include "platform/posix/resources_module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <functional>
#include <set>

#include "platform/error.h"
#include "platform/posix/host_error.h"
#include "platform/posix/hostpath.h"
#include "platform/posix/machine.h"
#include "platform/posix/res_trailer.h"
#include "platform/posix/unique_fd.h"
#include "platform/text.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

bool ReadTrailer(int fd, std::uint64_t fileSize, std::array<std::byte, posix::kTrailerSize>& trailer) {
    const auto offset = static_cast<off_t>(fileSize - posix::kTrailerSize);
    return ::pread(fd, trailer.data(), trailer.size(), offset) == static_cast<ssize_t>(trailer.size());
}

}  // namespace

std::unique_ptr<ModuleObject> ModuleObject::Open(const fs::path& host, DWORD* error, const fs::path& openAs) {
    // O_NONBLOCK: a pipe at the name is refused below instead of waited on.
    posix::UniqueFd fd(::open((openAs.empty() ? host : openAs).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
        *error = posix::ErrorFromErrno(errno);
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        *error = posix::ErrorFromErrno(errno);
        return nullptr;
    }
    if (!S_ISREG(info.st_mode)) {
        *error = ERROR_ACCESS_DENIED;
        return nullptr;
    }

    std::unique_ptr<ModuleObject> module(new ModuleObject());
    module->hostPath_ = host;
    // Held as long as the module: the file cannot be written meanwhile.
    posix::HoldImage(fd.get());
    const int image = fd.get();
    module->image_ = std::move(fd);
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    std::array<std::byte, posix::kTrailerSize> trailer{};
    if (fileSize < posix::kTrailerSize || !ReadTrailer(image, fileSize, trailer)) return module;
    const auto location = posix::FindResInTrailer(trailer, fileSize);
    if (!location || location->length == 0) return module;

    // Map from the page that holds the first byte of the .res.
    const auto page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
    const std::uint64_t start = location->offset - location->offset % page;
    const std::uint64_t length = location->offset + location->length - start;
    if (length > SIZE_MAX) {
        *error = ERROR_NOT_ENOUGH_MEMORY;
        return nullptr;
    }
    void* mapping = ::mmap(nullptr, static_cast<std::size_t>(length), PROT_READ, MAP_PRIVATE, image,
                           static_cast<off_t>(start));
    if (mapping == MAP_FAILED) {
        *error = posix::ErrorFromErrno(errno);
        return nullptr;
    }
    module->mapping_ = mapping;
    module->mappingLength_ = static_cast<std::size_t>(length);
    const std::span<const std::byte> res(static_cast<const std::byte*>(mapping) + (location->offset - start),
                                         static_cast<std::size_t>(location->length));
    module->entries_ = ParseResFile(res).entries;
    return module;
}

std::unique_ptr<ModuleObject> ModuleObject::ForSystem(std::wstring fileName,
                                                      std::span<const posix::SystemExport> exports) {
    std::unique_ptr<ModuleObject> module(new ModuleObject());
    module->systemName_ = std::move(fileName);
    module->exports_ = exports;
    return module;
}

ModuleObject::~ModuleObject() {
    if (mapping_ != nullptr) ::munmap(mapping_, mappingLength_);
    if (library_ != nullptr) ::dlclose(library_);
}

std::wstring ModuleObject::WindowsPath() const {
    if (IsSystem()) {
        // Where a 32-bit program finds the system's libraries.
        const auto folder = posix::GetSetting("folder.system");
        return Utf8ToWide(folder.value_or("C:\\Windows\\SysWOW64")) + L"\\" + systemName_;
    }
    return posix::ToWindowsPath(hostPath_).value_or(std::wstring());
}

bool ModuleObject::Owns(HRSRC resource) const {
    if (resource == nullptr || entries_.empty()) return false;
    const std::less_equal<const ResourceEntry*> notAfter;
    return notAfter(entries_.data(), resource) && notAfter(resource, &entries_.back());
}

const std::wstring& ModuleObject::KeepString(unsigned id, std::wstring text) {
    std::lock_guard lock(stringsMutex_);
    return strings_.try_emplace(id, std::move(text)).first->second;
}

namespace posix {

namespace {

std::mutex& LoadedMutex() {
    static std::mutex mutex;
    return mutex;
}

std::set<ModuleObject*>& Loaded() {
    static std::set<ModuleObject*> loaded;
    return loaded;
}

std::unique_ptr<ModuleObject> OpenRunningExecutable() {
    std::error_code ec;
    const fs::path link = "/proc/self/exe";
    fs::path self = fs::read_symlink(link, ec);
    if (ec) self = link;
    DWORD error = 0;
    return ModuleObject::Open(self, &error, link);
}

}  // namespace

ModuleObject* ResolveModule(HMODULE module) {
    if (module == nullptr) {
        // Mapped at first use and kept for the whole process.
        static const std::unique_ptr<ModuleObject> self = OpenRunningExecutable();
        if (self == nullptr) SetLastError(ERROR_INVALID_HANDLE);
        return self.get();
    }
    std::lock_guard lock(LoadedMutex());
    if (Loaded().count(module) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return module;
}

HMODULE RegisterModule(std::unique_ptr<ModuleObject> module) {
    std::lock_guard lock(LoadedMutex());
    ModuleObject* raw = module.release();
    Loaded().insert(raw);
    return raw;
}

bool ReleaseModule(HMODULE module) {
    std::unique_ptr<ModuleObject> owned;
    {
        std::lock_guard lock(LoadedMutex());
        if (Loaded().count(module) == 0) return false;
        if (module->IsSystem() || !module->DropReference()) return true;
        Loaded().erase(module);
        owned.reset(module);
    }
    return true;
}

HMODULE FindLoadedModule(const std::function<bool(const ModuleObject&)>& match, bool addReference) {
    std::lock_guard lock(LoadedMutex());
    for (ModuleObject* module : Loaded()) {
        if (!match(*module)) continue;
        if (addReference) module->AddReference();
        return module;
    }
    return nullptr;
}

}  // namespace posix

}  // namespace platform
