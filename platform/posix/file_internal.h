// Pieces shared by the file functions of the POSIX layer: checking and
// mapping paths, facts about host entries, the Windows attributes kept in an
// extended attribute, the table of open files that enforces share modes, and
// the file object behind a file handle.
#pragma once

#include <sys/stat.h>

#include <compare>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/faults.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/posix/hostpath.h"
#include "platform/posix/unique_fd.h"
#include "platform/types.h"

namespace platform::posix::files {

namespace fs = std::filesystem;

// ---- paths -----------------------------------------------------------------

// A Windows path made ready for a host call. Inside the machine every call
// acts on place.name relative to place.folder and never follows a link.
struct Target {
    std::wstring full;  // the full Windows path: what fault rules see
    fs::path host;
    HostPlace place;
};

// The longest paths the file functions accept (characters, without the
// terminator): the system's MAX_PATH limit, and the shorter one of folders,
// which must leave room for an 8.3 name inside them.
inline constexpr std::size_t kMaxFileLength = MAX_PATH - 1;
inline constexpr std::size_t kMaxFolderLength = MAX_PATH - 12;

// Checks and maps a path. When operation is given, a fault rule for it is
// consulted first. On failure the last error is set and nullopt returned.
std::optional<Target> Resolve(const wchar_t* path, std::size_t maxLength = kMaxFileLength,
                              std::optional<faults::Operation> operation = std::nullopt);

// The identity of a file on the host: device and inode.
struct FileId {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    auto operator<=>(const FileId&) const = default;
};

FileId IdOf(const struct stat& st);

// What the host knows about an entry (a link inside the machine is not
// followed: it, and a pipe, socket or device, is the error
// ERROR_CANT_ACCESS_FILE).
struct Entry {
    bool exists = false;
    bool directory = false;
    FileId id;
    DWORD error = 0;  // set when the entry could not be examined for another reason than absence
};

Entry Examine(const Target& target);

// The error for an absent entry: ERROR_FILE_NOT_FOUND when its folder exists,
// ERROR_PATH_NOT_FOUND when a folder on the way is missing.
DWORD MissingError(const Target& target);

// A host errno of a call on the target as a Windows error, telling the two
// kinds of absence apart.
DWORD ErrorForPath(int error, const Target& target);

// Opens the target's entry as OpenEntry (host_entry.h) does.
UniqueFd OpenTarget(const Target& target, int flags);

// Sets the last error and returns false: the common failure path.
bool Fail(DWORD error);

// ---- attributes --------------------------------------------------------------

// The attributes stored with a file; the others are derived (directory) or
// mean "none of these" (normal).
inline constexpr DWORD kStoredAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
    FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

// The Windows attributes of an entry as GetFileAttributesW reports them.
DWORD AttributesOf(const Target& target, bool directory);
DWORD AttributesOfFd(int fd, bool directory);

// Stores attributes (the kStoredAttributes part); false with errno set.
bool StoreAttributes(const Target& target, bool directory, DWORD attributes);
bool StoreAttributesFd(int fd, DWORD attributes);

// Makes the user.* extended attributes of to equal those of from: the
// Windows attributes and whatever else the layer keeps there (security).
bool CopyUserAttributes(int fromFd, int toFd);

// ---- share modes ---------------------------------------------------------------

// Access and share mode of one open handle, reduced to the three rights that
// share modes govern.
struct OpenMode {
    bool read = false;
    bool write = false;
    bool remove = false;
    DWORD share = 0;
};

OpenMode ModeFor(DWORD access, DWORD share);

// Serialises examining, opening, moving and deleting within the process, so
// that share checks and the host calls they guard cannot interleave.
std::unique_lock<std::recursive_mutex> LockFiles();

// The table of open files of this process. Other processes' handles are not
// seen: share modes are enforced within one process only.
bool ConflictsWithOpen(const FileId& id, const OpenMode& mode);
// True when every open handle of the file allows deleting (and renaming) it.
bool AllOpenShareDelete(const FileId& id);
void RegisterOpen(const FileId& id, const OpenMode* mode);
void UnregisterOpen(const FileId& id, const OpenMode* mode);

// ---- file objects ------------------------------------------------------------

class FileObject final : public KernelObject {
public:
    FileObject(int fd, std::wstring path, const FileId& id, const OpenMode& mode, bool directory);
    ~FileObject() override;
    FileObject(const FileObject&) = delete;
    FileObject& operator=(const FileObject&) = delete;

    int fd() const { return fd_; }
    const std::wstring& path() const { return path_; }
    const FileId& id() const { return id_; }
    const OpenMode& mode() const { return mode_; }
    bool directory() const { return directory_; }

    // Sets the archive attribute on the first change through this handle,
    // as the system does for a modified file.
    void NoteModified();

private:
    int fd_;
    std::wstring path_;
    FileId id_;
    OpenMode mode_;
    bool directory_;
    bool modified_ = false;
};

// The file object behind a handle; nullptr (last error ERROR_INVALID_HANDLE)
// when the handle names none.
FileObject* AsFile(HANDLE handle);

// Opens as CreateFileW does, without consulting fault rules (CopyFileW and
// GetTempFileNameW open through it). On success existed tells whether the
// file was there before; on failure the last error is set.
std::unique_ptr<FileObject> OpenFile(const Target& target, DWORD access, DWORD share, DWORD disposition,
                                     DWORD flagsAndAttributes, bool* existed = nullptr);

// CopyFileW without its fault rule: contents, time of last change, the
// Windows attributes and the other user.* extended attributes.
bool CopyOne(const Target& from, const Target& to, bool failIfExists);

}  // namespace platform::posix::files
