// The common controls library ("comctl32.dll"): its version query and the
// registration of its window classes. Callers resolve both functions from
// the loaded library by name, as on Windows.
#pragma once

#include "platform/types.h"

namespace platform {

// DllGetVersion's answer. cbSize must be set by the caller.
struct DLLVERSIONINFO {
    DWORD cbSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformID;
};
inline constexpr DWORD DLLVER_PLATFORM_WINDOWS = 0x00000001;
inline constexpr DWORD DLLVER_PLATFORM_NT = 0x00000002;
using DLLGETVERSIONPROC = HRESULT (*)(DLLVERSIONINFO*);

// The window classes to register; dwSize must be sizeof(INITCOMMONCONTROLSEX).
struct INITCOMMONCONTROLSEX {
    DWORD dwSize;
    DWORD dwICC;
};
inline constexpr DWORD ICC_LISTVIEW_CLASSES = 0x00000001;
inline constexpr DWORD ICC_TREEVIEW_CLASSES = 0x00000002;
inline constexpr DWORD ICC_BAR_CLASSES = 0x00000004;
inline constexpr DWORD ICC_TAB_CLASSES = 0x00000008;
inline constexpr DWORD ICC_UPDOWN_CLASS = 0x00000010;
inline constexpr DWORD ICC_PROGRESS_CLASS = 0x00000020;
inline constexpr DWORD ICC_HOTKEY_CLASS = 0x00000040;
inline constexpr DWORD ICC_ANIMATE_CLASS = 0x00000080;
inline constexpr DWORD ICC_WIN95_CLASSES = 0x000000FF;
inline constexpr DWORD ICC_STANDARD_CLASSES = 0x00004000;
inline constexpr DWORD ICC_LINK_CLASS = 0x00008000;
using INITCOMMONCONTROLSEXPROC = bool (*)(const INITCOMMONCONTROLSEX*);

// Registers the classes named by dwICC; false for a wrong dwSize.
bool InitCommonControlsEx(const INITCOMMONCONTROLSEX* classes);

}  // namespace platform
