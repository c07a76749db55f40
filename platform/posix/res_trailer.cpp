#include "platform/posix/res_trailer.h"
#include "platform/posix/unique_fd.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kLengthSize = 8;

std::uint64_t ReadLength(std::span<const std::byte> bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = kLengthSize; i-- > 0;) value = (value << 8) | std::to_integer<std::uint64_t>(bytes[i]);
    return value;
}

std::array<std::byte, kTrailerSize> MakeTrailer(std::uint64_t length) {
    std::array<std::byte, kTrailerSize> trailer{};
    for (std::size_t i = 0; i < kLengthSize; ++i) trailer[i] = static_cast<std::byte>((length >> (8 * i)) & 0xFF);
    std::memcpy(trailer.data() + kLengthSize, kTrailerMagic, sizeof kTrailerMagic);
    return trailer;
}

bool ReadAt(int fd, std::byte* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, size, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        data += got;
        size -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

bool WriteAll(int fd, const std::byte* data, std::size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        data += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

// Length of the program part: the file without its resources and trailer.
std::uint64_t ProgramLength(int fd, std::uint64_t fileSize) {
    if (fileSize < kTrailerSize) return fileSize;
    std::array<std::byte, kTrailerSize> trailer{};
    if (!ReadAt(fd, trailer.data(), trailer.size(), static_cast<off_t>(fileSize - kTrailerSize))) return fileSize;
    const auto location = FindResInTrailer(trailer, fileSize);
    return location ? location->offset : fileSize;
}

bool CopyRange(int from, int to, std::uint64_t length) {
    std::vector<std::byte> buffer(1 << 16);
    off_t offset = 0;
    while (length > 0) {
        const std::size_t chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length, buffer.size()));
        if (!ReadAt(from, buffer.data(), chunk, offset) || !WriteAll(to, buffer.data(), chunk)) return false;
        offset += static_cast<off_t>(chunk);
        length -= chunk;
    }
    return true;
}

// Extended attributes carry the file's Windows attributes and security
// descriptor; the stamped file keeps them.
void CopyExtendedAttributes(int from, int to) {
    const ssize_t listSize = ::flistxattr(from, nullptr, 0);
    if (listSize <= 0) return;
    std::vector<char> names(static_cast<std::size_t>(listSize));
    const ssize_t got = ::flistxattr(from, names.data(), names.size());
    if (got <= 0) return;
    for (std::size_t pos = 0; pos < static_cast<std::size_t>(got);) {
        const char* name = names.data() + pos;
        pos += std::strlen(name) + 1;
        const ssize_t valueSize = ::fgetxattr(from, name, nullptr, 0);
        if (valueSize < 0) continue;
        std::vector<char> value(static_cast<std::size_t>(valueSize));
        const ssize_t valueGot = ::fgetxattr(from, name, value.data(), value.size());
        if (valueGot < 0) continue;
        ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(valueGot), 0);
    }
}

// Writes the file's program part followed by res (with a trailer when res
// is given) into a new file beside it, then puts that file in its place. A
// new file rather than an in-place rewrite: readers that have the old one
// mapped keep valid bytes.
bool Rewrite(const fs::path& file, const std::span<const std::byte>* res) {
    posix::UniqueFd source(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!source.valid()) return false;
    struct stat info {};
    if (::fstat(source.get(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    const auto fileSize = static_cast<std::uint64_t>(info.st_size);
    const std::uint64_t programLength = ProgramLength(source.get(), fileSize);
    if (res == nullptr && programLength == fileSize) return true;

    std::string temporary = (file.parent_path() / ("." + file.filename().string() + ".resXXXXXX")).string();
    posix::UniqueFd target(::mkstemp(temporary.data()));
    if (!target.valid()) return false;
    bool ok = ::fchmod(target.get(), info.st_mode & 07777) == 0 && CopyRange(source.get(), target.get(), programLength);
    if (ok && res != nullptr) {
        const auto trailer = MakeTrailer(res->size());
        ok = WriteAll(target.get(), res->data(), res->size()) && WriteAll(target.get(), trailer.data(), trailer.size());
    }
    if (ok) CopyExtendedAttributes(source.get(), target.get());
    ok = target.close() && ok;
    if (ok) ok = ::rename(temporary.c_str(), file.c_str()) == 0;
    if (!ok) {
        const int saved = errno;
        ::unlink(temporary.c_str());
        errno = saved;
    }
    return ok;
}

}  // namespace

std::optional<ResLocation> FindResInTrailer(std::span<const std::byte> trailer, std::uint64_t fileSize) {
    if (trailer.size() != kTrailerSize || fileSize < kTrailerSize) return std::nullopt;
    if (std::memcmp(trailer.data() + kLengthSize, kTrailerMagic, sizeof kTrailerMagic) != 0) return std::nullopt;
    const std::uint64_t length = ReadLength(trailer);
    const std::uint64_t room = fileSize - kTrailerSize;
    if (length > room) return std::nullopt;
    return ResLocation{room - length, length};
}

bool AttachResources(const fs::path& file, std::span<const std::byte> res) { return Rewrite(file, &res); }

bool StripResources(const fs::path& file) { return Rewrite(file, nullptr); }

}  // namespace platform::posix
