// System libraries that are not among the system's known libraries
// (version.dll, bcrypt.dll): a program that imports them would have the
// loader look for them beside the program first, so ours never import them.
// Their functions are found at run time, in the library loaded from the
// system folder alone.
#pragma once

#include "platform/win32/windows_api.h"

namespace platform::win32 {

// Loads a system library (a plain file name) from the system folder, and
// only from there; nullptr with the system's last error.
::HMODULE LoadSystemLibrary(const wchar_t* fileName);

// A function of a system library, looked up once, on first use, in the
// library loaded from the system folder, which then stays loaded for the
// process. Declare it static where it is used:
//   static const SystemFunction<decltype(&::BCryptGenRandom)> generate(L"bcrypt.dll", "BCryptGenRandom");
template <typename Pointer>
class SystemFunction {
public:
    SystemFunction(const wchar_t* library, const char* name) {
        const ::HMODULE module = LoadSystemLibrary(library);
        const ::FARPROC found = module != nullptr ? ::GetProcAddress(module, name) : nullptr;
        error_ = ::GetLastError();
        address_ = reinterpret_cast<Pointer>(reinterpret_cast<void (*)()>(found));
    }

    // nullptr, with the last error of the failed look-up set again, when the
    // library or the function is missing.
    Pointer get() const {
        if (address_ == nullptr) ::SetLastError(error_);
        return address_;
    }

private:
    Pointer address_ = nullptr;
    ::DWORD error_ = ERROR_SUCCESS;
};

}  // namespace platform::win32
