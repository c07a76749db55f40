// Windows attributes, kept with each file in an extended attribute so that
// they travel with it when it is renamed, and are copied with it.

#include <fcntl.h>
#include <sys/xattr.h>

#include <array>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/posix/access_check.h"
#include "platform/posix/access_enforce.h"
#include "platform/posix/file_internal.h"

namespace platform::posix::files {

namespace {

// Four bytes, little endian.
constexpr const char* kAttributeName = "user.windows.attributes";

std::array<char, 4> Encode(DWORD value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF),
            static_cast<char>((value >> 16) & 0xFF), static_cast<char>((value >> 24) & 0xFF)};
}

std::optional<DWORD> Decode(const std::array<char, 4>& bytes, ssize_t length) {
    if (length != 4) return std::nullopt;
    DWORD value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[static_cast<std::size_t>(i)]);
    return value;
}

// Directories always show as such; a file with nothing stored is "normal".
DWORD Present(std::optional<DWORD> stored, bool directory) {
    const DWORD value = stored.value_or(0) & kStoredAttributes;
    if (directory) return value | FILE_ATTRIBUTE_DIRECTORY;
    return value == 0 ? FILE_ATTRIBUTE_NORMAL : value;
}

std::vector<std::string> UserAttributeNames(int fd) {
    std::vector<std::string> names;
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size <= 0) return names;
    std::vector<char> list(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got <= 0) return names;
    std::size_t start = 0;
    for (std::size_t i = 0; i < static_cast<std::size_t>(got); ++i) {
        if (list[i] != '\0') continue;
        std::string name(list.data() + start, i - start);
        if (name.rfind("user.", 0) == 0) names.push_back(std::move(name));
        start = i + 1;
    }
    return names;
}

}  // namespace

// Read and written through a descriptor of the entry itself, so that a link
// planted at the name never has its target's attributes read or changed.
// On Z: the host's own files keep being read by path (opening a pipe there
// would wait for its writer).
DWORD AttributesOf(const Target& target, bool directory) {
    if (target.place.door) {
        std::array<char, 4> bytes{};
        return Present(Decode(bytes, ::getxattr(target.host.c_str(), kAttributeName, bytes.data(), bytes.size())),
                       directory);
    }
    const UniqueFd fd = OpenTarget(target, O_RDONLY);
    if (!fd.valid()) return Present(std::nullopt, directory);
    return AttributesOfFd(fd.get(), directory);
}

DWORD AttributesOfFd(int fd, bool directory) {
    std::array<char, 4> bytes{};
    return Present(Decode(bytes, ::fgetxattr(fd, kAttributeName, bytes.data(), bytes.size())), directory);
}

bool StoreAttributes(const Target& target, bool directory, DWORD attributes) {
    if (target.place.door) {
        const auto bytes = Encode(attributes & kStoredAttributes);
        return ::setxattr(target.host.c_str(), kAttributeName, bytes.data(), bytes.size(), 0) == 0;
    }
    const UniqueFd fd = OpenTarget(target, O_RDONLY | (directory ? O_DIRECTORY : 0));
    return fd.valid() && StoreAttributesFd(fd.get(), attributes);
}

bool StoreAttributesFd(int fd, DWORD attributes) {
    const auto bytes = Encode(attributes & kStoredAttributes);
    return ::fsetxattr(fd, kAttributeName, bytes.data(), bytes.size(), 0) == 0;
}

bool CopyUserAttributes(int fromFd, int toFd) {
    for (const auto& name : UserAttributeNames(toFd)) {
        if (::fremovexattr(toFd, name.c_str()) != 0 && errno != ENODATA) return false;
    }
    for (const auto& name : UserAttributeNames(fromFd)) {
        const ssize_t size = ::fgetxattr(fromFd, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(fromFd, name.c_str(), value.data(), value.size());
        if (got < 0) return false;
        if (::fsetxattr(toFd, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0) return false;
    }
    return true;
}

}  // namespace platform::posix::files

namespace platform {

using namespace posix::files;

DWORD GetFileAttributesW(const wchar_t* path) {
    const auto target = Resolve(path);
    if (!target) return INVALID_FILE_ATTRIBUTES;
    const Entry entry = Examine(*target);
    if (entry.error != 0 || !entry.exists) {
        SetLastError(entry.error != 0 ? entry.error : MissingError(*target));
        return INVALID_FILE_ATTRIBUTES;
    }
    SetLastError(ERROR_SUCCESS);
    return AttributesOf(*target, entry.directory);
}

bool SetFileAttributesW(const wchar_t* path, DWORD attributes) {
    const auto target = Resolve(path, kMaxFileLength, faults::Operation::SetAttributes);
    if (!target) return false;
    const Entry entry = Examine(*target);
    if (entry.error != 0) return Fail(entry.error);
    if (!entry.exists) return Fail(MissingError(*target));
    if (!MayOpen(*target, posix::security::kFileWriteAttributes)) return false;
    if (!StoreAttributes(*target, entry.directory, attributes)) return Fail(ErrorForPath(errno, *target));
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace platform
