#include "platform/posix/hostpath.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "platform/error.h"
#include "platform/path.h"
#include "platform/posix/host_entry.h"
#include "platform/posix/host_error.h"
#include "platform/posix/machine.h"
#include "platform/text.h"

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

bool IsValidName(std::wstring_view name) {
    for (wchar_t c : name) {
        if (c < 32) return false;
        switch (c) {
        case L'<': case L'>': case L':': case L'"': case L'|': case L'?': case L'*':
            return false;
        default:
            break;
        }
    }
    return true;
}

// Windows drops trailing dots and blanks of every name ("a. " is "a").
std::wstring TrimName(std::wstring name) {
    if (name == L"." || name == L"..") return name;
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    return name;
}

// The names of a full path, trimmed and checked; nullopt when one is not a
// valid name ("." and ".." are gone from a full path, and may not come back
// to lead out of the drive).
std::optional<std::vector<std::wstring>> CheckedNames(const std::vector<std::wstring>& raw) {
    std::vector<std::wstring> names;
    for (const auto& given : raw) {
        std::wstring name = TrimName(given);
        if (name.empty() || name == L"." || name == L".." || !IsValidName(name)) return std::nullopt;
        names.push_back(std::move(name));
    }
    return names;
}

// The entry of a folder whose name equals name without regard to case, the
// exact spelling first; st tells about it (the link itself, not its target).
std::optional<std::string> FindEntry(int folder, const std::wstring& name, struct stat& st) {
    const std::string exact = WideToUtf8(name);
    if (::fstatat(folder, exact.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return exact;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return std::nullopt;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return std::nullopt;
    }
    std::optional<std::string> found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (candidate == "." || candidate == "..") continue;
        if (EqualsIgnoreCase(Utf8ToWide(candidate), name) &&
            ::fstatat(folder, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
            found = candidate;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

// The error of a folder on the way that could not be opened: absent or no
// folder means the rest of the path is missing (0); a link is refused.
DWORD StepError(int error, bool door) {
    if (error == ENOENT || error == ENOTDIR) return ERROR_SUCCESS;
    return door ? ErrorFromErrno(error) : ErrorFromEntryErrno(error);
}

}  // namespace

int HostPlace::noFollow() const { return door ? 0 : O_NOFOLLOW; }
int HostPlace::atNoFollow() const { return door ? 0 : AT_SYMLINK_NOFOLLOW; }

fs::path DriveFolder(wchar_t letter) {
    const auto lower = static_cast<char>((letter | 0x20) & 0x7F);
    return MachineDirectory() / (std::string("drive_") + lower);
}

HostPlace Locate(std::wstring_view windowsPath) {
    HostPlace place;
    if (windowsPath.empty()) {
        place.error = ERROR_PATH_NOT_FOUND;
        return place;
    }
    const PathElements e = SplitPath(GetFullPath(windowsPath));
    if (e.rootName.size() != 2 || e.rootName[1] != L':') {
        place.error = ERROR_BAD_NETPATH;
        return place;
    }
    EnsureMachine();
    place.door = (e.rootName[0] | 0x20) == L'z';
    place.path = DriveFolder(e.rootName[0]);
    const int walkFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    auto folder = std::make_shared<UniqueFd>(::open(place.path.c_str(), walkFlags | place.noFollow()));
    if (!folder->valid()) {
        place.error = errno == ELOOP && !place.door ? ERROR_CANT_ACCESS_FILE : ERROR_PATH_NOT_FOUND;
        return place;
    }
    const auto names = CheckedNames(e.names);
    if (!names) {
        place.error = ERROR_INVALID_NAME;
        return place;
    }
    if (names->empty()) {
        place.folder = std::move(folder);
        place.name.push_back('.');  // the drive folder itself
        return place;
    }
    // Once a folder on the way is missing the rest is taken as written.
    bool present = true;
    for (std::size_t i = 0; i < names->size(); ++i) {
        const std::wstring& name = (*names)[i];
        struct stat st {};
        std::optional<std::string> found;
        if (present) found = FindEntry(folder->get(), name, st);
        const std::string hostName = found.value_or(WideToUtf8(name));
        place.path /= hostName;
        const bool link = found && S_ISLNK(st.st_mode) && !place.door;
        if (i + 1 == names->size()) {
            place.name = hostName;
            if (present) place.folder = folder;
            if (found && (link || !IsWindowsEntry(place, st))) {
                place.error = ERROR_CANT_ACCESS_FILE;
            }
            break;
        }
        if (link) place.error = ERROR_CANT_ACCESS_FILE;
        if (!found || place.error != ERROR_SUCCESS) {
            present = false;
            continue;
        }
        auto next = std::make_shared<UniqueFd>(::openat(folder->get(), hostName.c_str(), walkFlags | place.noFollow()));
        if (!next->valid()) {
            place.error = StepError(errno, place.door);
            present = false;
            continue;
        }
        folder = std::move(next);
    }
    if (place.error != ERROR_SUCCESS) place.folder.reset();
    return place;
}

HostPathResult ToHostPath(std::wstring_view windowsPath) {
    HostPlace place = Locate(windowsPath);
    return {std::move(place.path), place.error};
}

std::optional<std::wstring> ToWindowsPath(const fs::path& hostPath) {
    std::error_code ec;
    const fs::path machine = fs::weakly_canonical(MachineDirectory(), ec);
    const fs::path path = fs::weakly_canonical(fs::absolute(hostPath, ec), ec);
    auto mit = machine.begin();
    auto pit = path.begin();
    for (; mit != machine.end() && pit != path.end() && *mit == *pit; ++mit, ++pit) {
    }
    std::string drive;
    if (mit == machine.end() && pit != path.end()) drive = pit->string();
    if (drive.size() != 7 || drive.rfind("drive_", 0) != 0 || drive[6] < 'a' || drive[6] > 'z') {
        // Outside every drive folder: the host's files through Z:.
        if (!path.is_absolute()) return std::nullopt;
        std::wstring out = L"Z:";
        for (auto it = ++path.begin(); it != path.end(); ++it) {
            if (!it->empty()) out += L"\\" + Utf8ToWide(it->string());
        }
        if (out.size() == 2) out += L"\\";
        return out;
    }
    std::wstring out;
    out += static_cast<wchar_t>(drive[6] - 'a' + 'A');
    out += L":\\";
    bool first = true;
    for (++pit; pit != path.end(); ++pit) {
        if (pit->empty()) continue;
        if (!first) out += L'\\';
        out += Utf8ToWide(pit->string());
        first = false;
    }
    return out;
}

}  // namespace platform::posix
