#include "platform/win32/path_walk_rules.h"
#include "platform/win32/entry_changes.h"
#include "platform/win32/path_walk.h"

#include <cstddef>
#include <utility>

namespace platform::win32 {

namespace {

constexpr ::DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// An element itself, folder or file; a link is opened, never followed.
constexpr ::DWORD kOpenItself = FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT;
// Traversing counts as reading for sharing: a folder held so, without
// delete sharing, can be neither renamed nor deleted by anyone meanwhile.
constexpr ::DWORD kHoldRights = FILE_READ_ATTRIBUTES | FILE_TRAVERSE;
// The longest name the system gives an open file, in characters.
constexpr std::size_t kLongestName = 32768;

SystemHandle OpenItself(const std::wstring& path, ::DWORD access, ::DWORD share) {
    return SystemHandle(::CreateFileW(path.c_str(), access, share, nullptr, OPEN_EXISTING, kOpenItself, nullptr));
}

// The system's name of an open element: its path from the volume's root.
std::optional<std::wstring> NameOf(::HANDLE handle) {
    std::vector<std::byte> buffer(sizeof(::FILE_NAME_INFO) + 512 * sizeof(wchar_t));
    for (;;) {
        if (::GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(), static_cast<::DWORD>(buffer.size()))) {
            const auto* info = reinterpret_cast<const ::FILE_NAME_INFO*>(buffer.data());
            return std::wstring(info->FileName, info->FileNameLength / sizeof(wchar_t));
        }
        const std::size_t largest = sizeof(::FILE_NAME_INFO) + kLongestName * sizeof(wchar_t);
        if (::GetLastError() != ERROR_MORE_DATA || buffer.size() >= largest) return std::nullopt;
        buffer.resize(largest);
    }
}

// What the path walked to looks like to the system: its full form.
std::optional<std::wstring> FullPathOf(const wchar_t* path) {
    if (*path == L'\0') {
        ::SetLastError(ERROR_PATH_NOT_FOUND);
        return std::nullopt;
    }
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const ::DWORD length = ::GetFullPathNameW(path, static_cast<::DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return std::nullopt;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

}  // namespace

SystemHandle& SystemHandle::operator=(SystemHandle&& other) noexcept {
    if (this != &other) {
        reset();
        std::swap(handle_, other.handle_);
    }
    return *this;
}

void SystemHandle::reset() {
    if (!valid()) return;
    const ::DWORD error = ::GetLastError();
    ::CloseHandle(handle_);
    handle_ = INVALID_HANDLE_VALUE;
    ::SetLastError(error);
}

std::optional<WalkedPath> WalkedPath::ToEntry(const wchar_t* path, ::DWORD access) { return Walk(path, false, access); }

std::optional<WalkedPath> WalkedPath::ToFolder(const wchar_t* path) { return Walk(path, true, 0); }

std::optional<WalkedPath> WalkedPath::Walk(const wchar_t* path, bool lastIsFolder, ::DWORD access) {
    if (path == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return std::nullopt;
    }
    WalkedPath walk;
    auto full = FullPathOf(path);
    if (!full) return std::nullopt;
    walk.full_ = std::move(*full);
    const auto elements = walk::SplitForWalk(walk.full_);
    if (!elements) {
        ::SetLastError(ERROR_BAD_PATHNAME);
        return std::nullopt;
    }
    // The root and the names up to the entry's folder (up to the folder
    // itself when the change makes entries in it).
    const std::size_t names = elements->names.size();
    const std::size_t folders = lastIsFolder ? names + 1 : names;
    for (std::size_t i = 0; i < folders; ++i) {
        if (!walk.HoldFolder(elements->upTo(i))) return std::nullopt;
    }
    if (!lastIsFolder) {
        if (names > 0) walk.entryName_ = elements->names.back();
        if (!walk.OpenEntry(elements->upTo(names), access)) return std::nullopt;
    }
    return walk;
}

bool WalkedPath::HoldFolder(const std::wstring& path) {
    SystemHandle folder = OpenItself(path, kHoldRights, FILE_SHARE_READ | FILE_SHARE_WRITE);
    if (!folder.valid()) {
        // Held already by a handle that shares no reading or deleting, or
        // not ours to traverse: checked all the same, though not held.
        const ::DWORD error = ::GetLastError();
        if (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED) {
            folder = OpenItself(path, FILE_READ_ATTRIBUTES, kShareAll);
        }
    }
    if (!folder.valid()) {
        if (::GetLastError() == ERROR_FILE_NOT_FOUND) ::SetLastError(ERROR_PATH_NOT_FOUND);
        return false;
    }
    ::DWORD attributes = 0;
    auto name = Place(folder.get(), attributes);
    if (!name) return false;
    folders_.push_back(std::move(folder));
    folderName_ = std::move(*name);
    return true;
}

bool WalkedPath::OpenEntry(const std::wstring& path, ::DWORD access) {
    SystemHandle entry = OpenItself(path, access | FILE_READ_ATTRIBUTES, kShareAll);
    if (!entry.valid()) {
        const ::DWORD error = ::GetLastError();
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) return false;
        entryError_ = error;
        return true;
    }
    if (!Place(entry.get(), entryAttributes_)) return false;
    entry_ = std::move(entry);
    return true;
}

std::optional<std::wstring> WalkedPath::Place(::HANDLE element, ::DWORD& attributes) const {
    ::FILE_ATTRIBUTE_TAG_INFO tag{};
    if (!::GetFileInformationByHandleEx(element, FileAttributeTagInfo, &tag, sizeof tag)) return std::nullopt;
    auto name = NameOf(element);
    if (!name) return std::nullopt;
    const bool elsewhere = walk::LeadsElsewhere(tag.FileAttributes, tag.ReparseTag) ||
                           (!folders_.empty() && !walk::NamedDirectlyIn(folderName_, *name));
    if (elsewhere) {
        ::SetLastError(ERROR_CANT_ACCESS_FILE);
        return std::nullopt;
    }
    attributes = tag.FileAttributes;
    return name;
}

bool WalkedPath::Reaches(::HANDLE opened) const {
    ::DWORD attributes = 0;
    return Place(opened, attributes).has_value();
}

bool WalkedPath::ConfirmMade(const wchar_t* madePath, bool madeNew) const {
    const SystemHandle made = OpenItself(madePath, FILE_READ_ATTRIBUTES, kShareAll);
    if (made.valid() && Reaches(made.get())) return true;
    if (madeNew) {
        // Made through a folder turned into a link since the walk: not left
        // where the link led, when it can still be reached there.
        const SystemHandle stray = OpenItself(madePath, DELETE | FILE_READ_ATTRIBUTES, kShareAll);
        if (stray.valid() && !Reaches(stray.get())) MarkForDeletion(stray.get());
    }
    ::SetLastError(ERROR_CANT_ACCESS_FILE);
    return false;
}

}  // namespace platform::win32
