// The security functions of advapi32, resolved by name at their first use
// and kept for the rest of the process.

#include "app/advapi.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>

#include "platform/error.h"
#include "platform/module.h"

namespace app {

namespace {

std::string Describe(platform::HRESULT code) {
    char text[48];
    std::snprintf(text, sizeof text, "security function failed: 0x%08X", static_cast<unsigned>(code));
    return text;
}

struct Resolver {
    std::mutex mutex;
    platform::HMODULE module = nullptr;
    std::map<std::string, void*, std::less<>> functions;  // nullptr: advapi32 lacks it
};

Resolver& TheResolver() {
    static Resolver resolver;
    return resolver;
}

// advapi32 from the loaded modules, else loaded. Hold the mutex.
platform::HMODULE ModuleLocked(Resolver& resolver) {
    if (resolver.module == nullptr) {
        resolver.module = platform::GetModuleHandleW(L"advapi32.dll");
        if (resolver.module == nullptr) resolver.module = platform::LoadLibraryW(L"advapi32.dll");
        if (resolver.module == nullptr) throw SecurityError(platform::E_UNEXPECTED);
    }
    return resolver.module;
}

void* ToAddress(platform::FARPROC function) {
    void* address = nullptr;
    static_assert(sizeof address == sizeof function);
    std::memcpy(&address, &function, sizeof address);
    return address;
}

}  // namespace

SecurityError::SecurityError(platform::HRESULT code) : std::runtime_error(Describe(code)), code_(code) {}

void* FindAdvapiFunction(const char* name) {
    Resolver& resolver = TheResolver();
    std::lock_guard guard(resolver.mutex);
    if (auto known = resolver.functions.find(name); known != resolver.functions.end()) return known->second;
    void* address = ToAddress(platform::GetProcAddress(ModuleLocked(resolver), name));
    resolver.functions.emplace(name, address);
    return address;
}

void RaiseLastError() { throw SecurityError(platform::HRESULT_FROM_WIN32(platform::GetLastError())); }

}  // namespace app
