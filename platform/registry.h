// The registry: keys, values, and saving a key to a hive file and restoring
// it. Windows semantics: the functions return their error code (a LONG) and
// leave the thread's last error alone. Key and value names are compared
// without regard to case and keep the case they were created with; the
// default value of a key has the empty name (null is the same).
//
// A handle stays tied to the key it was opened on: when that key is deleted
// (by this process or another one) every later use of the handle fails with
// ERROR_KEY_DELETED, even when a key of the same name is created again.
//
// There is one registry view, the one a 32-bit program sees: KEY_WOW64_32KEY
// and KEY_WOW64_64KEY are accepted and ignored (on Windows every call works
// in the 32-bit view, whatever the program's own processor). Access masks
// are accepted but not checked yet on the POSIX machine.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/types.h"

namespace platform {

// An open key. Opaque to callers; closed with RegCloseKey.
class RegistryKey;
using HKEY = RegistryKey*;
using REGSAM = DWORD;

// The predefined keys: always open, never closed. HKEY_CLASSES_ROOT is a
// view of HKEY_LOCAL_MACHINE\Software\Classes.
inline const HKEY HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000000u));
inline const HKEY HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000001u));
inline const HKEY HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000002u));
inline const HKEY HKEY_USERS = reinterpret_cast<HKEY>(static_cast<std::uintptr_t>(0x80000003u));

// Value types.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

// Access rights.
inline constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
inline constexpr REGSAM KEY_SET_VALUE = 0x0002;
inline constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr REGSAM KEY_NOTIFY = 0x0010;
inline constexpr REGSAM KEY_READ = 0x00020019;
inline constexpr REGSAM KEY_WRITE = 0x00020006;
inline constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;
inline constexpr REGSAM MAXIMUM_ALLOWED = 0x02000000;
inline constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
inline constexpr REGSAM KEY_WOW64_32KEY = 0x0200;

// Options of RegCreateKeyExW (only non-volatile keys exist).
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;

// Dispositions of RegCreateKeyExW.
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// Flags of RegRestoreKeyW.
inline constexpr DWORD REG_FORCE_RESTORE = 8;

// Opens key\subKey (null or empty: a new handle to key itself).
// ERROR_FILE_NOT_FOUND when any level is missing.
LONG RegOpenKeyExW(HKEY key, const wchar_t* subKey, DWORD options, REGSAM access, HKEY* result);

// Opens key\subKey, creating every missing level. disposition (optional)
// tells whether the last level was created or existed already.
LONG RegCreateKeyExW(HKEY key, const wchar_t* subKey, DWORD options, REGSAM access, HKEY* result,
                     DWORD* disposition);

// Closes a handle; the predefined keys are accepted and stay open.
LONG RegCloseKey(HKEY key);

// Reads a value's type and exact bytes. With data null, only *size (the
// needed size) is set. A buffer smaller than the data gives ERROR_MORE_DATA
// with the needed size in *size. ERROR_FILE_NOT_FOUND when there is no such
// value. type and size may be null when not wanted (size only with data null).
LONG RegQueryValueExW(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size);

// Stores the bytes as given, whatever the type: text values are the caller's
// UTF-16LE bytes, which count their terminator. (Windows may add a missing
// one; our machine keeps text without it exactly as given.)
LONG RegSetValueExW(HKEY key, const wchar_t* name, DWORD type, const BYTE* data, DWORD size);

LONG RegDeleteValueW(HKEY key, const wchar_t* name);

// Deletes key\subKey, which must have no subkeys (ERROR_ACCESS_DENIED
// otherwise); its values go with it.
LONG RegDeleteKeyW(HKEY key, const wchar_t* subKey);

// Deletes key\subKey with everything below it; with subKey null, deletes the
// values and subkeys of key and keeps key itself.
LONG RegDeleteTreeW(HKEY key, const wchar_t* subKey);

// The name of the index-th subkey, or ERROR_NO_MORE_ITEMS past the last one.
// Windows promises no order; our machine gives case-insensitive name order.
LONG RegEnumKeyExW(HKEY key, DWORD index, std::wstring& name);

// The index-th value, or ERROR_NO_MORE_ITEMS past the last one. type and
// data are optional. Windows promises no order; our machine gives the order
// the values were created in.
LONG RegEnumValueW(HKEY key, DWORD index, std::wstring& name, DWORD* type = nullptr,
                   std::vector<BYTE>* data = nullptr);

// Counts of subkeys and values; either pointer may be null.
LONG RegQueryInfoKeyW(HKEY key, DWORD* subKeys, DWORD* values);

// Writes key with all its values and subkeys to a new hive file (a Windows
// path). ERROR_ALREADY_EXISTS when the file exists.
LONG RegSaveKeyW(HKEY key, const wchar_t* file);

// Replaces the values and subkeys of key by those of a hive file written by
// RegSaveKeyW. A file that is not a hive gives ERROR_NOT_REGISTRY_FILE, a
// damaged one ERROR_REGISTRY_CORRUPT; in both cases key is left unchanged.
// flags: 0 or REG_FORCE_RESTORE.
LONG RegRestoreKeyW(HKEY key, const wchar_t* file, DWORD flags);

}  // namespace platform
