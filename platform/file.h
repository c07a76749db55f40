// Files and folders with Windows semantics: handles, attributes, moving,
// copying and deleting, temporary names and folder listings. Every call sets
// the thread's last error (ERROR_SUCCESS on success).
#pragma once

#include <cstdint>

#include "platform/handle.h"
#include "platform/types.h"

namespace platform {

// Access rights of CreateFileW.
inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD GENERIC_ALL = 0x10000000u;
inline constexpr DWORD DELETE = 0x00010000u;

// Share modes: what other handles to the same file may do meanwhile.
inline constexpr DWORD FILE_SHARE_READ = 0x00000001u;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002u;
inline constexpr DWORD FILE_SHARE_DELETE = 0x00000004u;

// Creation dispositions.
inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001u;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002u;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004u;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010u;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020u;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080u;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100u;
inline constexpr DWORD FILE_ATTRIBUTE_OFFLINE = 0x00001000u;
inline constexpr DWORD FILE_ATTRIBUTE_NOT_CONTENT_INDEXED = 0x00002000u;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Needed to open a folder with CreateFileW (to learn its identity).
inline constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000u;

// Origins of SetFilePointerEx.
inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001u;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002u;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008u;
// With a null target: delete the file, or the folder if it is empty then,
// when the system next starts, in the order asked; for a file in use now,
// such as a running program's own. Only an administrator may ask. Our
// machine never restarts and lets a running program's file go at once: it
// refuses with ERROR_NOT_SUPPORTED.
inline constexpr DWORD MOVEFILE_DELAY_UNTIL_REBOOT = 0x00000004u;

// What GetFileInformationByHandle tells: volume serial number and file index
// together identify a file, so two paths name the same file exactly when
// these agree.
struct BY_HANDLE_FILE_INFORMATION {
    DWORD dwFileAttributes = 0;
    DWORD dwVolumeSerialNumber = 0;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    DWORD nNumberOfLinks = 0;
    DWORD nFileIndexHigh = 0;
    DWORD nFileIndexLow = 0;
};

// One entry of a folder listing.
struct WIN32_FIND_DATAW {
    DWORD dwFileAttributes = 0;
    DWORD nFileSizeHigh = 0;
    DWORD nFileSizeLow = 0;
    wchar_t cFileName[MAX_PATH] = {};
};

// Opens or creates a file (or, with FILE_FLAG_BACKUP_SEMANTICS, a folder).
// INVALID_HANDLE_VALUE on failure. OPEN_ALWAYS and CREATE_ALWAYS on an
// existing file succeed with last error ERROR_ALREADY_EXISTS.
HANDLE CreateFileW(const wchar_t* path, DWORD access, DWORD share, DWORD disposition,
                   DWORD flagsAndAttributes);

// Reads up to toRead bytes; at the end of the file it succeeds with 0 read.
bool ReadFile(HANDLE file, void* buffer, DWORD toRead, DWORD* read);
bool WriteFile(HANDLE file, const void* buffer, DWORD toWrite, DWORD* written);
bool SetFilePointerEx(HANDLE file, std::int64_t distance, std::int64_t* newPosition, DWORD method);
bool GetFileSizeEx(HANDLE file, std::int64_t* size);
bool FlushFileBuffers(HANDLE file);
// Cuts or extends the file at the current position.
bool SetEndOfFile(HANDLE file);
bool GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information);

struct SECURITY_ATTRIBUTES;  // platform/security.h
// With attributes naming a security descriptor, the folder has that
// descriptor from the moment its name exists (a protected list takes nothing
// from the folder above); without, it inherits as usual.
bool CreateDirectoryW(const wchar_t* path, const SECURITY_ATTRIBUTES* attributes = nullptr);
bool RemoveDirectoryW(const wchar_t* path);
bool DeleteFileW(const wchar_t* path);
// Fault rules of moves and copies are matched against the source path.
bool MoveFileExW(const wchar_t* from, const wchar_t* to, DWORD flags);
// MoveFileExW with MOVEFILE_COPY_ALLOWED: never replaces an existing target.
bool MoveFileW(const wchar_t* from, const wchar_t* to);
bool CopyFileW(const wchar_t* from, const wchar_t* to, bool failIfExists);

DWORD GetFileAttributesW(const wchar_t* path);
bool SetFileAttributesW(const wchar_t* path, DWORD attributes);

// The user's temporary folder with a trailing backslash. Returns its length
// without the terminator, or, when the buffer is too small, the size needed
// with the terminator; 0 on failure.
DWORD GetTempPathW(DWORD bufferLength, wchar_t* buffer);

// "<path>\<first 3 characters of prefix><hex number>.TMP" into a buffer of
// MAX_PATH characters. With unique 0 a number is chosen and the file created
// (empty, exclusively); otherwise only the name is formed. Returns the number
// used, 0 on failure.
unsigned int GetTempFileNameW(const wchar_t* path, const wchar_t* prefix, unsigned int unique,
                              wchar_t* tempFileName);

// The drives the machine has: bit 0 for A:, bit 1 for B:, bit 2 for C:, and
// so on up to Z:.
DWORD GetLogicalDrives();

// Lists the entries of a folder matching the last element of pattern ("*",
// "*.ext", "name?.txt", or a plain name). INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND when nothing matches.
HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* data);
// False with ERROR_NO_MORE_FILES after the last entry.
bool FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
bool FindClose(HANDLE find);

}  // namespace platform
