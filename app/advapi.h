// The security functions of advapi32, resolved by name at their first use
// and kept. Every failure becomes a 32-bit error code raised as
// SecurityError: E_UNEXPECTED when advapi32 cannot be loaded, E_NOTIMPL when
// the function is missing, E_OUTOFMEMORY, or the system error of the failed
// call as an HRESULT.
#pragma once

#include <new>
#include <stdexcept>

#include "platform/types.h"

namespace app {

class SecurityError : public std::runtime_error {
public:
    explicit SecurityError(platform::HRESULT code);
    platform::HRESULT code() const { return code_; }

private:
    platform::HRESULT code_;
};

// The address of an advapi32 function, or nullptr when advapi32 lacks it
// (callers with a fall-back ask this way). Raises E_UNEXPECTED when
// advapi32 cannot be loaded.
void* FindAdvapiFunction(const char* name);

// The address of an advapi32 function; raises E_NOTIMPL when it is missing.
template <class Function>
Function* RequireAdvapiFunction(const char* name) {
    void* address = FindAdvapiFunction(name);
    if (address == nullptr) throw SecurityError(static_cast<platform::HRESULT>(0x80004001u));
    return reinterpret_cast<Function*>(address);
}

// Raises the thread's last error as an HRESULT (after a failed call).
[[noreturn]] void RaiseLastError();

// Runs an operation that raises SecurityError and tells whether it
// succeeded; the error stays inside, as the operations that only answer
// true or false want it.
template <class Operation>
bool SucceedsWithoutSecurityError(Operation&& operation) {
    try {
        operation();
        return true;
    } catch (const SecurityError&) {
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

}  // namespace app
