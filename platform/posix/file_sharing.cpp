// Share modes. The host does not know them, so the layer keeps a table of the
// files this process has open (by device and inode) with the access and the
// share mode of each handle. Handles of other processes are not visible here:
// across processes share modes are not enforced.

#include <map>
#include <vector>

#include "platform/file.h"
#include "platform/posix/file_internal.h"

namespace platform::posix::files {

namespace {

std::recursive_mutex& Mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

std::map<FileId, std::vector<const OpenMode*>>& Table() {
    static std::map<FileId, std::vector<const OpenMode*>> table;
    return table;
}

bool Shares(DWORD share, DWORD right) { return (share & right) != 0; }

bool HasRights(const OpenMode& mode) { return mode.read || mode.write || mode.remove; }

// Two handles get along when each one's rights are allowed by the other's
// share mode. A handle without data rights (one that only asks about the
// file) neither counts nor is counted.
bool Compatible(const OpenMode& a, const OpenMode& b) {
    if (!HasRights(a) || !HasRights(b)) return true;
    auto allows = [](const OpenMode& holder, const OpenMode& other) {
        return (!other.read || Shares(holder.share, FILE_SHARE_READ)) &&
               (!other.write || Shares(holder.share, FILE_SHARE_WRITE)) &&
               (!other.remove || Shares(holder.share, FILE_SHARE_DELETE));
    };
    return allows(a, b) && allows(b, a);
}

}  // namespace

OpenMode ModeFor(DWORD access, DWORD share) {
    OpenMode mode;
    mode.read = (access & (GENERIC_READ | GENERIC_ALL)) != 0;
    mode.write = (access & (GENERIC_WRITE | GENERIC_ALL)) != 0;
    mode.remove = (access & (DELETE | GENERIC_ALL)) != 0;
    mode.share = share;
    return mode;
}

std::unique_lock<std::recursive_mutex> LockFiles() { return std::unique_lock(Mutex()); }

bool ConflictsWithOpen(const FileId& id, const OpenMode& mode) {
    auto guard = LockFiles();
    const auto it = Table().find(id);
    if (it == Table().end()) return false;
    for (const OpenMode* other : it->second) {
        if (!Compatible(*other, mode)) return true;
    }
    return false;
}

bool AllOpenShareDelete(const FileId& id) {
    auto guard = LockFiles();
    const auto it = Table().find(id);
    if (it == Table().end()) return true;
    for (const OpenMode* other : it->second) {
        if (HasRights(*other) && !Shares(other->share, FILE_SHARE_DELETE)) return false;
    }
    return true;
}

void RegisterOpen(const FileId& id, const OpenMode* mode) {
    auto guard = LockFiles();
    Table()[id].push_back(mode);
}

void UnregisterOpen(const FileId& id, const OpenMode* mode) {
    auto guard = LockFiles();
    const auto it = Table().find(id);
    if (it == Table().end()) return;
    auto& modes = it->second;
    std::erase(modes, mode);
    if (modes.empty()) Table().erase(it);
}

}  // namespace platform::posix::files
