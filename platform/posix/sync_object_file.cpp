#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/error.h"
#include "platform/posix/host_error.h"
#include "platform/posix/machine.h"
#include "platform/posix/sync_objects.h"
#include "platform/posix/unique_fd.h"
#include "platform/text.h"

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

constexpr off_t kGuardByte = 0;
constexpr off_t kLivenessByte = 1;
constexpr off_t kOwnershipByte = 2;

// One lock request on one byte; OFD locks belong to the open file, so every
// thread of a process shares them and the kernel drops them on exit.
int LockByte(int fd, off_t byte, short type, bool wait) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    int result = 0;
    do {
        result = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &lock);
    } while (result != 0 && errno == EINTR);
    return result;
}

bool Busy(int error) { return error == EAGAIN || error == EACCES; }

fs::path ObjectsFolder() { return MachineDirectory() / "objects"; }

bool WriteAll(int fd, const void* data, std::size_t length, off_t offset) {
    const auto* bytes = static_cast<const char*>(data);
    while (length > 0) {
        const ssize_t written = ::pwrite(fd, bytes, length, offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += written;
        length -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

bool ReadAll(int fd, void* data, std::size_t length, off_t offset) {
    auto* bytes = static_cast<char*>(data);
    while (length > 0) {
        const ssize_t got = ::pread(fd, bytes, length, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        bytes += got;
        length -= static_cast<std::size_t>(got);
        offset += got;
    }
    return true;
}

bool ValidHeader(const ObjectHeader& header) {
    const ObjectHeader expected;
    return std::memcmp(header.magic, expected.magic, sizeof header.magic) == 0;
}

// Writes a new object: header, then the descriptor, nothing after.
bool WriteFresh(int fd, const ObjectHeader& initial, const std::vector<std::byte>& security) {
    ObjectHeader header = initial;
    header.securityLength = static_cast<std::uint32_t>(security.size());
    if (::ftruncate(fd, 0) != 0) return false;
    if (!WriteAll(fd, &header, sizeof header, 0)) return false;
    return security.empty() || WriteAll(fd, security.data(), security.size(), sizeof header);
}

// An object nobody else can name: a file removed right after it is made.
int OpenUnnamed() {
    std::string pattern = (ObjectsFolder() / "unnamed-XXXXXX").string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(pattern.c_str());
    return fd;
}

}  // namespace

Deadline::Deadline(DWORD timeout)
    : infinite_(timeout == 0xFFFFFFFF),
      end_(std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout)) {}

bool Deadline::Expired() const { return !infinite_ && std::chrono::steady_clock::now() >= end_; }

std::chrono::milliseconds Deadline::NextPause() {
    auto pause = step_;
    step_ = std::min(step_ * 2, std::chrono::milliseconds(10));
    if (!infinite_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
        pause = std::clamp(left, std::chrono::milliseconds(0), pause);
    }
    return pause;
}

std::unique_ptr<ObjectFile> ObjectFile::Open(const std::string& fileName, const ObjectHeader& initial,
                                             const std::vector<std::byte>& security, bool* created,
                                             DWORD* error) {
    EnsureMachine();
    std::error_code ec;
    fs::create_directories(ObjectsFolder(), ec);
    const int fd = fileName.empty()
                       ? OpenUnnamed()
                       : ::open((ObjectsFolder() / fileName).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = ErrorFromErrno(errno);
        return nullptr;
    }
    std::unique_ptr<ObjectFile> file(new ObjectFile(fd));

    Guard guard(*file);
    if (!guard.locked()) {
        *error = ErrorFromErrno(errno);
        return nullptr;
    }
    if (LockByte(file->fd_, kLivenessByte, F_WRLCK, false) == 0) {
        // No process holds the object: it starts afresh, as a Windows object
        // does once its last handle is gone.
        if (!WriteFresh(file->fd_, initial, security) || LockByte(file->fd_, kLivenessByte, F_RDLCK, false) != 0) {
            *error = ErrorFromErrno(errno);
            return nullptr;
        }
        *created = true;
        return file;
    }
    if (!Busy(errno)) {
        *error = ErrorFromErrno(errno);
        return nullptr;
    }
    ObjectHeader existing;
    if (!ReadAll(file->fd_, &existing, sizeof existing, 0) || !ValidHeader(existing) ||
        existing.kind != initial.kind) {
        *error = ERROR_INVALID_HANDLE;
        return nullptr;
    }
    if (LockByte(file->fd_, kLivenessByte, F_RDLCK, true) != 0) {
        *error = ErrorFromErrno(errno);
        return nullptr;
    }
    *created = false;
    return file;
}

ObjectFile::~ObjectFile() { ::close(fd_); }

ObjectFile::Guard::Guard(const ObjectFile& file)
    : file_(file), locked_(LockByte(file.fd_, kGuardByte, F_WRLCK, true) == 0) {}

ObjectFile::Guard::~Guard() {
    if (locked_) LockByte(file_.fd_, kGuardByte, F_UNLCK, false);
}

bool ObjectFile::ReadHeader(ObjectHeader& header) const {
    if (!ReadAll(fd_, &header, sizeof header, 0) || !ValidHeader(header)) {
        SetLastError(ERROR_INVALID_DATA);
        return false;
    }
    return true;
}

bool ObjectFile::WriteHeader(const ObjectHeader& header) const {
    if (!WriteAll(fd_, &header, sizeof header, 0)) return FailFromErrno();
    return true;
}

int ObjectFile::TryLockOwnership() const {
    if (LockByte(fd_, kOwnershipByte, F_WRLCK, false) == 0) return 1;
    if (Busy(errno)) return 0;
    FailFromErrno();
    return -1;
}

void ObjectFile::UnlockOwnership() const { LockByte(fd_, kOwnershipByte, F_UNLCK, false); }

std::optional<std::string> ObjectFileName(std::wstring_view name, DWORD* error) {
    for (std::wstring_view prefix : {std::wstring_view(L"Global\\"), std::wstring_view(L"Local\\")}) {
        if (name.size() >= prefix.size() && EqualsIgnoreCase(name.substr(0, prefix.size()), prefix)) {
            name.remove_prefix(prefix.size());
            break;
        }
    }
    if (name.size() >= MAX_PATH) {
        *error = ERROR_FILENAME_EXCED_RANGE;
        return std::nullopt;
    }
    // Another backslash would name a name space that does not exist.
    if (name.find(L'\\') != std::wstring_view::npos) {
        *error = ERROR_PATH_NOT_FOUND;
        return std::nullopt;
    }
    std::string out = "obj-";
    for (const wchar_t c : name) {
        const bool plain = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z') || (c >= L'0' && c <= L'9') || c == L'.' || c == L'-' ||
                           c == L'_' || c == L'{' || c == L'}';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            char escaped[16];
            std::snprintf(escaped, sizeof escaped, "%%%04X;", static_cast<unsigned>(c));
            out += escaped;
        }
    }
    // Host file names are limited to 255 bytes: long names keep a readable
    // start and a hash of the whole name.
    if (out.size() > 200) {
        std::uint64_t hash = 14695981039346656037ull;
        for (const char c : out) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
        char tail[24];
        std::snprintf(tail, sizeof tail, "~%016llX", static_cast<unsigned long long>(hash));
        out = out.substr(0, 150) + tail;
    }
    return out;
}

std::optional<std::vector<std::byte>> NamedObjectSecurity(std::wstring_view name) {
    DWORD error = 0;
    const auto fileName = ObjectFileName(name, &error);
    if (!fileName) return std::nullopt;
    UniqueFd fd(::open((ObjectsFolder() / *fileName).c_str(), O_RDONLY | O_CLOEXEC));
    ObjectHeader header;
    if (!fd.valid() || !ReadAll(fd.get(), &header, sizeof header, 0) || !ValidHeader(header)) return std::nullopt;
    std::vector<std::byte> bytes(header.securityLength);
    if (!bytes.empty() && !ReadAll(fd.get(), bytes.data(), bytes.size(), sizeof header)) return std::nullopt;
    return bytes;
}

}  // namespace platform::posix
