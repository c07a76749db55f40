// A program that imports version.dll and bcrypt.dll, as ours did before
// they were found at run time: started from a folder holding planted
// libraries of those names, the loader takes the planted ones. The planting
// check runs it to show that its planting works.

#include <windows.h>

#include <bcrypt.h>

#include <cstdio>

int main() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    DWORD handle = 0;
    const DWORD versionSize = GetFileVersionInfoSizeW(self, &handle);
    unsigned char bytes[8] = {};
    const NTSTATUS random = BCryptGenRandom(nullptr, bytes, sizeof bytes, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
    std::printf("version information: %lu bytes; random: status 0x%08lx\n", static_cast<unsigned long>(versionSize),
                static_cast<unsigned long>(random));
    return 0;
}
