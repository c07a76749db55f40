// Resources of executables: every program of ours carries the .res file
// that windres made from its .rc sources (see posix/res_trailer.h for how
// it is attached on this machine). Resources are found by type, name and
// language and handed out in place, without copying.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "platform/types.h"

namespace platform {


// A resource type or name: a 16-bit number or a text, as MAKEINTRESOURCE
// and string names are on Windows.
struct ResourceName {
    WORD id = 0;
    std::wstring name;  // used when id is 0

    constexpr ResourceName() = default;
    constexpr ResourceName(WORD number) : id(number) {}  // NOLINT: numbers are the common case
    ResourceName(std::wstring_view text) : name(text) {}
    bool IsNumber() const { return id != 0; }
    bool operator==(const ResourceName&) const = default;
};

inline constexpr WORD RT_CURSOR = 1;
inline constexpr WORD RT_BITMAP = 2;
inline constexpr WORD RT_ICON = 3;
inline constexpr WORD RT_MENU = 4;
inline constexpr WORD RT_DIALOG = 5;
inline constexpr WORD RT_STRING = 6;
inline constexpr WORD RT_RCDATA = 10;
inline constexpr WORD RT_GROUP_CURSOR = 12;
inline constexpr WORD RT_GROUP_ICON = 14;
inline constexpr WORD RT_VERSION = 16;
inline constexpr WORD RT_MANIFEST = 24;

inline constexpr LANGID LANG_NEUTRAL = 0;

class ModuleObject;
using HMODULE = ModuleObject*;  // nullptr: the running executable
struct ResourceEntry;
using HRSRC = const ResourceEntry*;

inline constexpr DWORD LOAD_LIBRARY_AS_DATAFILE = 0x00000002;
inline constexpr DWORD LOAD_LIBRARY_AS_IMAGE_RESOURCE = 0x00000020;
// Loading a library to run: what it imports is looked for in its own folder
// and in the system folder, nowhere else.
inline constexpr DWORD LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR = 0x00000100;
inline constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x00000800;

// Opens another file for its resources only (the data-file modes), or loads
// a library by its full path with the search flags above; the module is
// released with FreeLibrary.
HMODULE LoadLibraryExW(const wchar_t* path, void* reserved, DWORD flags);
bool FreeLibrary(HMODULE module);

// Full Windows path of the module's file (the running executable for
// nullptr). Characters written without the terminator; a result equal to
// size means it was cut (ERROR_INSUFFICIENT_BUFFER).
DWORD GetModuleFileNameW(HMODULE module, wchar_t* buffer, DWORD size);

// Finds a resource. LANG_NEUTRAL takes the neutral language, then the
// user's language, then English, then the first language the resource has,
// as the system's search order does; another language must match exactly.
HRSRC FindResourceExW(HMODULE module, const ResourceName& type, const ResourceName& name, LANGID language);
HRSRC FindResourceW(HMODULE module, const ResourceName& name, const ResourceName& type);
DWORD SizeofResource(HMODULE module, HRSRC resource);
// The resource's bytes in place; valid while the module is loaded (for the
// running executable, for the whole process).
const void* LoadResource(HMODULE module, HRSRC resource);
std::span<const std::byte> ResourceBytes(HMODULE module, HRSRC resource);

// String id's text as LoadString finds it (bundle id / 16 + 1 of RT_STRING,
// entry id % 16). With bufferMax 0, *buffer receives a pointer to the
// read-only text in place and the result is its length. Otherwise the text
// is copied, cut to bufferMax - 1 characters, and zero-terminated. 0 when
// there is no such string (or it is empty).
int LoadStringW(HMODULE module, UINT id, wchar_t* buffer, int bufferMax);
// Convenience: the whole text, empty when absent.
std::wstring LoadStringText(HMODULE module, UINT id);

// The fixed part of a version resource, little-endian as stored.
struct VS_FIXEDFILEINFO {
    DWORD dwSignature;  // 0xFEEF04BD
    DWORD dwStrucVersion;
    DWORD dwFileVersionMS;
    DWORD dwFileVersionLS;
    DWORD dwProductVersionMS;
    DWORD dwProductVersionLS;
    DWORD dwFileFlagsMask;
    DWORD dwFileFlags;
    DWORD dwFileOS;
    DWORD dwFileType;
    DWORD dwFileSubtype;
    DWORD dwFileDateMS;
    DWORD dwFileDateLS;
};

inline constexpr DWORD VS_FF_DEBUG = 0x1;
inline constexpr DWORD VS_FF_PRERELEASE = 0x2;
inline constexpr DWORD VS_FF_PATCHED = 0x4;
inline constexpr DWORD VS_FF_PRIVATEBUILD = 0x8;

// Version information of a file (its RT_VERSION resource 1): the size to
// allocate, 0 when there is none (last error set); then the bytes.
DWORD GetFileVersionInfoSizeW(const wchar_t* path, DWORD* handle);
bool GetFileVersionInfoW(const wchar_t* path, DWORD handle, DWORD length, void* data);

// Looks up "\" (the fixed part), "\VarFileInfo\Translation" (pairs of
// WORD language, WORD code page) or "\StringFileInfo\<key>\<name>" (a
// zero-terminated UTF-16 text; *length counts characters including the
// terminator) inside a version block. Every read stays within the block;
// a malformed block gives false.
bool VerQueryValueW(std::span<const std::byte> block, std::wstring_view subBlock,
                    std::span<const std::byte>* value, UINT* length);

}  // namespace platform
