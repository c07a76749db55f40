// The user's temporary folder and unique temporary file names.

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cwchar>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/posix/file_internal.h"
#include "platform/posix/machine.h"
#include "platform/text.h"

namespace platform {

using namespace posix::files;

namespace {

// The longest folder GetTempFileNameW accepts: room for "\", the prefix,
// four digits, ".TMP" and the terminator.
constexpr std::size_t kMaxTempFolderLength = MAX_PATH - 14;
constexpr unsigned int kNumbers = 0x10000;

// Numbers to try for unique names: seeded from the clock like the system's,
// and moving on with every call so that calls in quick succession rarely
// collide.
unsigned int NextCandidate() {
    static std::atomic<unsigned int> next{static_cast<unsigned int>(
        std::chrono::steady_clock::now().time_since_epoch().count() ^ ::getpid())};
    unsigned int value = 0;
    while (value == 0) value = next.fetch_add(1) % kNumbers;
    return value;
}

std::wstring TempName(std::wstring_view folder, std::wstring_view prefix, unsigned int number) {
    std::wstring name(folder);
    if (!name.empty() && !IsSeparator(name.back())) name += L'\\';
    name += prefix.substr(0, 3);
    wchar_t digits[8];
    std::swprintf(digits, 8, L"%X", number & 0xFFFFu);
    name += digits;
    name += L".TMP";
    return name;
}

void CopyOut(const std::wstring& text, wchar_t* buffer) {
    text.copy(buffer, text.size());
    buffer[text.size()] = L'\0';
}

// False with the last error set: ERROR_DIRECTORY, or ERROR_CANT_ACCESS_FILE
// for a link (which names no folder of the machine).
bool IsFolder(const wchar_t* path) {
    const auto target = Resolve(path);
    if (!target) return Fail(GetLastError() == ERROR_CANT_ACCESS_FILE ? ERROR_CANT_ACCESS_FILE : ERROR_DIRECTORY);
    const Entry entry = Examine(*target);
    if (entry.error == ERROR_CANT_ACCESS_FILE) return Fail(entry.error);
    return (entry.exists && entry.directory) || Fail(ERROR_DIRECTORY);
}

}  // namespace

DWORD GetTempPathW(DWORD bufferLength, wchar_t* buffer) {
    const auto setting = posix::GetSetting("temp");
    if (!setting || *setting == "none" || setting->empty()) {
        SetLastError(ERROR_ENVVAR_NOT_FOUND);
        return 0;
    }
    std::wstring path = Utf8ToWide(*setting);
    if (!IsSeparator(path.back())) path += L'\\';
    const auto length = static_cast<DWORD>(path.size());
    if (buffer == nullptr || bufferLength <= length) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return length + 1;
    }
    CopyOut(path, buffer);
    SetLastError(ERROR_SUCCESS);
    return length;
}

unsigned int GetTempFileNameW(const wchar_t* path, const wchar_t* prefix, unsigned int unique,
                              wchar_t* tempFileName) {
    if (path == nullptr || tempFileName == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring_view folder(path);
    if (faults::ShouldFail(faults::Operation::TempFileName, folder.empty() ? folder : GetFullPath(folder))) {
        return 0;
    }
    if (folder.size() > kMaxTempFolderLength) {
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return 0;
    }
    const std::wstring_view lead = prefix == nullptr ? std::wstring_view() : std::wstring_view(prefix);
    if (unique != 0) {
        CopyOut(TempName(folder, lead, unique), tempFileName);
        SetLastError(ERROR_SUCCESS);
        return unique;
    }
    if (!IsFolder(path)) return 0;
    for (unsigned int tries = 1; tries < kNumbers; ++tries) {
        const unsigned int number = NextCandidate();
        const std::wstring name = TempName(folder, lead, number);
        const auto target = Resolve(name.c_str());
        if (!target) return 0;
        auto file = OpenFile(*target, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        if (file) {
            CopyOut(name, tempFileName);
            SetLastError(ERROR_SUCCESS);
            return number;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) return 0;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

}  // namespace platform
