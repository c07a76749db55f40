// The system's headers as the native view sees them.
//
// Include it LAST, after every header of the project (and after the other
// ui/win32 headers, which include it themselves): the system defines macros
// named like constants of platform/ (MAX_PATH, ERROR_SUCCESS, IDOK...) that
// would break the project's declarations if they came first. After it,
// refer to such names only in the system's form.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
// The wide forms throughout, so that resource and cursor names made by the
// headers' macros (IDC_WAIT, MAKEINTRESOURCE) are wide as well.
#ifndef UNICODE
#define UNICODE
#endif
#ifndef _UNICODE
#define _UNICODE
#endif

#include <windows.h>

#include <commctrl.h>
#include <shlobj.h>
