// File security: each file's and folder's descriptor in self-relative form
// in the extended attribute user.windows.security, read and written through
// GetFileSecurityW and SetFileSecurityW. Access is not checked against it:
// the layer keeps and returns descriptors exactly.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

#include <cerrno>
#include <cstring>

#include "platform/error.h"
#include "platform/posix/access_enforce.h"
#include "platform/posix/access_token.h"
#include "platform/posix/file_internal.h"
#include "platform/posix/security_store.h"
#include "platform/security.h"

namespace platform::posix::security {

namespace fs = std::filesystem;

namespace {

constexpr const char* kAttributeName = "user.windows.security";

// Reads an attribute through a getter that takes (buffer, size); the value
// may change size between the two calls, so the read is retried.
template <class Getter>
std::optional<Bytes> ReadAttribute(Getter get) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return std::nullopt;
        Bytes bytes(static_cast<std::size_t>(size));
        const ssize_t got = get(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return bytes;
        }
        if (errno != ERANGE) return std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

// By path the entry itself is read and written, never a link's target (the
// user attributes of a link cannot be set at all).
std::optional<Bytes> ReadStored(const fs::path& host) {
    return ReadAttribute([&](void* buffer, std::size_t size) {
        return ::lgetxattr(host.c_str(), kAttributeName, buffer, size);
    });
}

std::optional<Bytes> ReadStoredFd(int fd) {
    return ReadAttribute([&](void* buffer, std::size_t size) { return ::fgetxattr(fd, kAttributeName, buffer, size); });
}

bool WriteStored(const fs::path& host, std::span<const BYTE> bytes) {
    return ::lsetxattr(host.c_str(), kAttributeName, bytes.data(), bytes.size(), 0) == 0;
}

bool RestoreStoredFd(int fd, const std::optional<Bytes>& stored) {
    if (stored) return ::fsetxattr(fd, kAttributeName, stored->data(), stored->size(), 0) == 0;
    // Nothing to remove, or a file system that keeps no attributes at all.
    return ::fremovexattr(fd, kAttributeName) == 0 || errno == ENODATA || errno == ENOTSUP;
}

}  // namespace platform::posix::security

namespace platform {

using namespace posix::security;
namespace files = posix::files;

namespace {

constexpr SECURITY_INFORMATION kKnownInformation =
    OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
constexpr WORD kOwnerDefaulted = 0x0001;
constexpr WORD kGroupDefaulted = 0x0002;
constexpr WORD kDaclControl =
    SE_DACL_PRESENT | SE_DACL_DEFAULTED | SE_DACL_AUTO_INHERITED | SE_DACL_PROTECTED;

// An existing file or folder named by a Windows path.
struct Object {
    files::Target target;
    bool directory = false;
};

std::optional<Object> FindObject(const wchar_t* path) {
    auto target = files::Resolve(path);
    if (!target) return std::nullopt;
    const files::Entry entry = files::Examine(*target);
    if (entry.error != 0 || !entry.exists) {
        files::Fail(entry.error != 0 ? entry.error : files::MissingError(*target));
        return std::nullopt;
    }
    return Object{std::move(*target), entry.directory};
}

// Writes the descriptor through a descriptor of the object itself, opened
// without following a link; on Z: by path, as the host's own files always were.
// A file with more than one name is refused (ERROR_CANT_ACCESS_FILE): its
// list is shared by every name, so a grant through a name in a user's folder
// could reach a system file hard-linked there. Other failures answer
// kFailedWithErrno.
constexpr DWORD kFailedWithErrno = ~DWORD{0};

DWORD Store(const files::Target& target, bool directory, std::span<const BYTE> bytes) {
    if (target.place.door) return WriteStored(target.host, bytes) ? ERROR_SUCCESS : kFailedWithErrno;
    const posix::UniqueFd fd = files::OpenTarget(target, O_RDONLY | (directory ? O_DIRECTORY : 0));
    if (!fd.valid()) return kFailedWithErrno;
    struct stat st {};
    if (!directory && ::fstat(fd.get(), &st) == 0 && st.st_nlink > 1) return ERROR_CANT_ACCESS_FILE;
    return RestoreStoredFd(fd.get(), Bytes(bytes.begin(), bytes.end())) ? ERROR_SUCCESS : kFailedWithErrno;
}

// The parts of a descriptor that the information bits ask for.
Descriptor Requested(const Descriptor& full, SECURITY_INFORMATION requested) {
    Descriptor out;
    if ((requested & OWNER_SECURITY_INFORMATION) != 0) {
        out.owner = full.owner;
        out.control |= full.control & kOwnerDefaulted;
    }
    if ((requested & GROUP_SECURITY_INFORMATION) != 0) {
        out.group = full.group;
        out.control |= full.control & kGroupDefaulted;
    }
    if ((requested & DACL_SECURITY_INFORMATION) != 0) {
        out.dacl = full.dacl;
        out.control |= full.control & kDaclControl;
    }
    return out;
}

// The object's descriptor with the given parts replaced. An auto-inherit
// request becomes the auto-inherited state; the request itself is not kept.
Descriptor Merge(Descriptor current, const Descriptor& change, SECURITY_INFORMATION information) {
    if ((information & OWNER_SECURITY_INFORMATION) != 0) {
        current.owner = change.owner;
        current.control = static_cast<WORD>((current.control & ~kOwnerDefaulted) | (change.control & kOwnerDefaulted));
    }
    if ((information & GROUP_SECURITY_INFORMATION) != 0) {
        current.group = change.group;
        current.control = static_cast<WORD>((current.control & ~kGroupDefaulted) | (change.control & kGroupDefaulted));
    }
    if ((information & DACL_SECURITY_INFORMATION) != 0) {
        WORD dacl = static_cast<WORD>(change.control & kDaclControl);
        if ((change.control & SE_DACL_AUTO_INHERIT_REQ) != 0) dacl |= SE_DACL_AUTO_INHERITED;
        current.control = static_cast<WORD>((current.control & ~(kDaclControl | SE_DACL_AUTO_INHERIT_REQ)) | dacl);
        current.dacl = change.daclPresent() ? change.dacl : std::nullopt;
    }
    return current;
}

}  // namespace

bool GetFileSecurityW(const wchar_t* path, SECURITY_INFORMATION requested, PSECURITY_DESCRIPTOR descriptor,
                      DWORD length, DWORD* needed) {
    const auto object = FindObject(path);
    if (!object) return false;
    const Descriptor full = EffectiveDescriptor(object->target.host, object->directory).value_or(Descriptor{});
    const Bytes bytes = ToSelfRelative(Requested(full, requested));
    if (needed != nullptr) *needed = static_cast<DWORD>(bytes.size());
    if (descriptor == nullptr || length < bytes.size()) return files::Fail(ERROR_INSUFFICIENT_BUFFER);
    std::memcpy(descriptor, bytes.data(), bytes.size());
    SetLastError(ERROR_SUCCESS);
    return true;
}

bool SetFileSecurityW(const wchar_t* path, SECURITY_INFORMATION information, PSECURITY_DESCRIPTOR descriptor) {
    DWORD error = 0;
    const auto change = ReadDescriptor(descriptor, &error);
    if (!change) return files::Fail(error == ERROR_UNKNOWN_REVISION ? ERROR_INVALID_SECURITY_DESCR : error);
    const auto object = FindObject(path);
    if (!object) return false;
    if ((information & kKnownInformation) == 0) {
        SetLastError(ERROR_SUCCESS);
        return true;
    }
    DWORD needed = 0;
    if ((information & (OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION)) != 0) needed |= WRITE_OWNER;
    if ((information & DACL_SECURITY_INFORMATION) != 0) needed |= WRITE_DAC;
    if (!files::MayOpen(object->target, needed)) return false;
    // Without the privileges that allow more (which a standard user does
    // not hold), a token may make only itself the owner: a user cannot hand
    // a file to Administrators to make it look like theirs.
    if ((information & OWNER_SECURITY_INFORMATION) != 0 && RunsAsStandardUser() && change->owner &&
        *change->owner != ProcessAccessToken().user) {
        return files::Fail(ERROR_INVALID_OWNER);
    }
    const Descriptor current = EffectiveDescriptor(object->target.host, object->directory).value_or(Descriptor{});
    const Bytes bytes = ToSelfRelative(Merge(current, *change, information));
    const DWORD stored = Store(object->target, object->directory, bytes);
    if (stored == kFailedWithErrno) return files::Fail(files::ErrorForPath(errno, object->target));
    if (stored != ERROR_SUCCESS) return files::Fail(stored);
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace platform
