// The walk every changing call of the Windows layer makes over its path.
//
// The installer runs elevated, and changes things in folders a standard
// user can make first (ProgramData, the user's own profile). The system
// follows junctions and symbolic links: one planted there, leading to a
// system folder, would take the installer's writes, grants and deletes with
// it. So a change walks its path from the drive's root, opening each element
// without following it (FILE_FLAG_OPEN_REPARSE_POINT concerns the last name
// of an open only, hence one open per element), and refuses a reparse point
// that names another place (path_walk_rules.h) with ERROR_CANT_ACCESS_FILE,
// as the POSIX layer refuses host links.
//
// Between the check and the change nothing on the way may turn into a link:
// - the folders on the way stay open without delete sharing until the
//   change is done, so none can be renamed or deleted and replaced;
// - each element must lie directly in the folder opened before it, so a
//   folder emptied and turned into a junction during the walk is caught;
// - the entry itself is opened without following it, and a change that the
//   system would make through a link at the name (attributes, security,
//   deleting, moving) acts through that handle, never by the name again;
// - an entry a call makes by name is confirmed afterwards to lie in the
//   walked folder, and removed again if it does not.
//
// Include it last: it brings in the system's headers.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/windows_api.h"

namespace platform::win32 {

// A handle of the system, closed with its owner.
class SystemHandle {
public:
    SystemHandle() = default;
    explicit SystemHandle(::HANDLE handle) : handle_(handle) {}
    SystemHandle(const SystemHandle&) = delete;
    SystemHandle& operator=(const SystemHandle&) = delete;
    SystemHandle(SystemHandle&& other) noexcept : handle_(other.handle_) { other.handle_ = INVALID_HANDLE_VALUE; }
    SystemHandle& operator=(SystemHandle&& other) noexcept;
    ~SystemHandle() { reset(); }

    ::HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    // Closes the handle; the last error stays as it was.
    void reset();

private:
    ::HANDLE handle_ = INVALID_HANDLE_VALUE;
};

class WalkedPath {
public:
    // Walks to the entry a change acts on. The folders on the way must
    // exist (ERROR_PATH_NOT_FOUND otherwise); the entry, when it exists, is
    // opened without following it and with `access` besides reading its
    // attributes. nullopt, with the last error set, for a link on the way or
    // at the entry (ERROR_CANT_ACCESS_FILE), a path with no drive or share
    // (ERROR_BAD_PATHNAME), or an element that cannot be opened (its error).
    static std::optional<WalkedPath> ToEntry(const wchar_t* path, ::DWORD access = 0);
    // Walks to a folder a change makes entries in: it is held like the
    // folders on the way, and so must exist too.
    static std::optional<WalkedPath> ToFolder(const wchar_t* path);

    // The full path walked: what the system's calls are given afterwards.
    const std::wstring& fullPath() const { return full_; }

    bool entryExists() const { return entry_.valid(); }
    // The entry, opened without following it; only while it exists.
    ::HANDLE entry() const { return entry_.get(); }
    ::DWORD entryAttributes() const { return entryAttributes_; }
    // Why the entry could not be opened: ERROR_FILE_NOT_FOUND or
    // ERROR_PATH_NOT_FOUND, as the system tells for this path.
    ::DWORD entryError() const { return entryError_; }
    // Closes the entry ahead of a call by its name that must not meet it.
    void releaseEntry() { entry_.reset(); }

    // The last folder held (the entry's folder; the folder itself for
    // ToFolder), and the entry's name in it. No folder for a drive's root.
    ::HANDLE folder() const { return folders_.empty() ? nullptr : folders_.back().get(); }
    const std::wstring& entryName() const { return entryName_; }

    // Whether a handle the system opened by this path since is what the walk
    // led to: no link, and directly in the last folder held.
    bool Reaches(::HANDLE opened) const;
    // After a call made or replaced an entry by name in the walked folder:
    // true when it lies there. Otherwise it went through a folder turned
    // into a link since the walk, and the last error is
    // ERROR_CANT_ACCESS_FILE; an entry the call made new is removed again
    // where the link led, when it can still be reached there.
    bool ConfirmMade(const wchar_t* madePath, bool madeNew) const;

private:
    WalkedPath() = default;
    static std::optional<WalkedPath> Walk(const wchar_t* path, bool lastIsFolder, ::DWORD access);
    bool HoldFolder(const std::wstring& path);
    bool OpenEntry(const std::wstring& path, ::DWORD access);
    // The system's name of an element just opened, when it is no link and
    // lies directly in the last folder held; ERROR_CANT_ACCESS_FILE if not.
    std::optional<std::wstring> Place(::HANDLE element, ::DWORD& attributes) const;

    std::wstring full_;
    std::vector<SystemHandle> folders_;
    std::wstring folderName_;  // the system's name of the last folder held
    SystemHandle entry_;
    std::wstring entryName_;
    ::DWORD entryAttributes_ = 0;
    ::DWORD entryError_ = ERROR_SUCCESS;
};

}  // namespace platform::win32
