// The texts both sides of the uninstall log agree on: the markers of the
// header lines and the fixed path of the associations entry.
#pragma once

namespace journal::uninstall_log {

inline constexpr const wchar_t* kFileName = L"Uninstall.ulog";

inline constexpr const wchar_t* kHeaderPrefix = L"// ";
inline constexpr const wchar_t* kLineEnd = L"\r\n";

// Line 0; the format version follows right after the marker.
inline constexpr const wchar_t* kVersionMarker = L"Uninstall Log File v";
inline constexpr int kVersion = 1;
// Line 1, for people only.
inline constexpr const wchar_t* kWarning =
    L"############ WARNING: Do not delete or modify this file. ############";
// Lines 2 to 4.
inline constexpr const wchar_t* kInstallMarker = L"Install";
inline constexpr const wchar_t* kUpdateOpening = L" -- Update (";
inline constexpr const wchar_t* kUpdateClosing = L")";
inline constexpr const wchar_t* kInstallPathMarker = L"Install Path : ";
inline constexpr const wchar_t* kShortcutPathMarker = L"Shortcut Path : ";

// Between the fixed fields of an entry line and its path.
inline constexpr const wchar_t* kPathSeparator = L"--";

// What an associations entry names: the product registers its file types
// itself, below this root.
inline constexpr const wchar_t* kAssociationsText = L"HKEY_CLASSES_ROOT\\...";

// The reader's line buffer: a line with its line end, the byte order mark on
// line 0 and the terminator the reader adds must fit.
inline constexpr unsigned kLineBufferBytes = 1024;

}  // namespace journal::uninstall_log
