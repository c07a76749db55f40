// Locale services: the user's language and locale, facts about locales
// (name, ANSI code page, native language name, font signature), character
// types, code-page conversion and the system's message texts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform {

using LCTYPE = DWORD;

constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID id) { return id & 0x3FF; }
constexpr WORD SUBLANGID(LANGID id) { return id >> 10; }
constexpr LCID MAKELCID(LANGID id, WORD sort) { return (static_cast<LCID>(sort) << 16) | id; }
constexpr LANGID LANGIDFROMLCID(LCID id) { return static_cast<LANGID>(id & 0xFFFF); }

inline constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
inline constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
inline constexpr LCID LOCALE_INVARIANT = 0x007F;
inline constexpr int LOCALE_NAME_MAX_LENGTH = 85;

inline constexpr LCTYPE LOCALE_SNATIVELANGUAGENAME = 0x0004;
inline constexpr LCTYPE LOCALE_IDEFAULTCODEPAGE = 0x000B;
inline constexpr LCTYPE LOCALE_SENGLISHLANGUAGENAME = 0x1001;
inline constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;
inline constexpr LCTYPE LOCALE_FONTSIGNATURE = 0x0058;
inline constexpr LCTYPE LOCALE_SNAME = 0x005C;
inline constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;
inline constexpr LCTYPE LOCALE_USE_CP_ACP = 0x40000000;
inline constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
inline constexpr DWORD LOCALE_ALLOW_NEUTRAL_NAMES = 0x08000000;

inline constexpr UINT CP_ACP = 0;
inline constexpr UINT CP_OEMCP = 1;
inline constexpr UINT CP_THREAD_ACP = 3;
inline constexpr UINT CP_UTF8 = 65001;
inline constexpr DWORD MB_PRECOMPOSED = 0x1;
inline constexpr DWORD MB_COMPOSITE = 0x2;
inline constexpr DWORD MB_USEGLYPHCHARS = 0x4;
inline constexpr DWORD MB_ERR_INVALID_CHARS = 0x8;

inline constexpr DWORD CT_CTYPE1 = 1;
inline constexpr DWORD CT_CTYPE2 = 2;
inline constexpr DWORD CT_CTYPE3 = 4;
inline constexpr WORD C1_UPPER = 0x0001;
inline constexpr WORD C1_LOWER = 0x0002;
inline constexpr WORD C1_DIGIT = 0x0004;
inline constexpr WORD C1_SPACE = 0x0008;
inline constexpr WORD C1_PUNCT = 0x0010;
inline constexpr WORD C1_CNTRL = 0x0020;
inline constexpr WORD C1_BLANK = 0x0040;
inline constexpr WORD C1_XDIGIT = 0x0080;
inline constexpr WORD C1_ALPHA = 0x0100;
inline constexpr WORD C1_DEFINED = 0x0200;

// The user's default language and locale (machine settings).
LANGID GetUserDefaultLangID();
LCID GetUserDefaultLCID();
LANGID GetSystemDefaultLangID();
LCID GetSystemDefaultLCID();
// The system's ANSI code page (machine setting).
UINT GetACP();

// The thread's locale; it decides CP_THREAD_ACP.
LCID GetThreadLocale();
bool SetThreadLocale(LCID locale);

// "de-DE" for 0x0407. Returns the number of characters written including the
// terminating zero, 0 on failure (ERROR_INVALID_PARAMETER for an unknown LCID,
// ERROR_INSUFFICIENT_BUFFER when it does not fit).
int LCIDToLocaleName(LCID locale, wchar_t* name, int nameSize, DWORD flags);
// 0 for an unknown name. Accepts the system's names ("de-DE"); our POSIX
// machine also accepts a host locale's "de_DE.UTF-8" form.
LCID LocaleNameToLCID(std::wstring_view name, DWORD flags);

// As the system's GetLocaleInfoW for text values: characters written
// including the terminating zero, or the size needed when dataSize is 0;
// 0 on failure. Numeric values (LOCALE_IDEFAULTANSICODEPAGE with
// LOCALE_RETURN_NUMBER) come from GetLocaleInfoNumber.
int GetLocaleInfoW(LCID locale, LCTYPE type, wchar_t* data, int dataSize);
std::optional<DWORD> GetLocaleInfoNumber(LCID locale, LCTYPE type);

// LOCALE_FONTSIGNATURE: four Unicode-subset words then two code-page words.
struct LOCALESIGNATURE {
    DWORD lsUsb[4];
    DWORD lsCsbDefault[2];
    DWORD lsCsbSupported[2];
};
bool GetLocaleFontSignature(LCID locale, LOCALESIGNATURE* signature);

// Character types of each character (CT_CTYPE1 only).
bool GetStringTypeW(DWORD infoType, const wchar_t* source, int count, WORD* charTypes);

// Text of an ANSI code page to wide text, as the system's function: with
// destinationSize 0 returns the size needed; count -1 means zero-terminated
// (the terminator is converted and counted). 0 on failure with the last
// error set (ERROR_INVALID_PARAMETER for an unknown code page,
// ERROR_NO_UNICODE_TRANSLATION with MB_ERR_INVALID_CHARS).
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* source, int count,
                        wchar_t* destination, int destinationSize);

// The runtime library's name for a locale named by the system ("de-DE"
// gives "de_DE.UTF-8" on POSIX hosts); empty when there is none.
std::string RuntimeLocaleName(std::wstring_view systemLocaleName);
// Makes the runtime library's locale one process-wide setting rather than
// one per thread (a no-op where that is already so).
void UseProcessWideRuntimeLocale();

inline constexpr DWORD FORMAT_MESSAGE_ALLOCATE_BUFFER = 0x00000100;
inline constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
inline constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
inline constexpr DWORD FORMAT_MESSAGE_FROM_HMODULE = 0x00000800;
inline constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;
inline constexpr DWORD FORMAT_MESSAGE_ARGUMENT_ARRAY = 0x00002000;
inline constexpr DWORD FORMAT_MESSAGE_MAX_WIDTH_MASK = 0x000000FF;

// The system's message formatting. source is the format (FROM_STRING); with
// FROM_SYSTEM the format is the system's message text for messageId.
// Inserts are texts (%1 ... %99); ERROR_MR_MID_NOT_FOUND when the system
// has no text for the code. Returns the formatted text, or nullopt with the
// thread's last error set.
std::optional<std::wstring> FormatMessageW(DWORD flags, std::wstring_view source, DWORD messageId,
                                           LANGID languageId,
                                           std::span<const std::wstring> inserts = {});

}  // namespace platform
