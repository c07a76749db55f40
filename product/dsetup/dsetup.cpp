// The setup's three exports over the machine's registry (see dsetup.h).

#include "product/dsetup/dsetup.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "product/dsetup/runtime_version.h"

namespace {

using platform::BYTE;
using platform::DWORD;
using platform::HKEY;

constexpr const wchar_t* kRuntimeKey = L"Software\\Microsoft\\DirectX";
constexpr const wchar_t* kCabinet = L"DirectX.cab";
constexpr int kSourceFileNotFound = -2;
constexpr std::uint32_t kStartReason = 1;
constexpr std::uint32_t kProgressReason = 18;
constexpr int kProgressReports = 4;

// Set by DirectXSetupSetCallback and read by Report; while it is null, the messages are dropped.
DSetupCallback callback = nullptr;

// Closes the key on every path out.
class RuntimeKey {
public:
    explicit RuntimeKey(platform::REGSAM access) {
        // The key is created only when the access includes KEY_SET_VALUE, as KEY_WRITE does. A
        // read-only open of a missing key leaves key_ null, and every read then gives nullopt.
        const bool writing = (access & platform::KEY_SET_VALUE) != 0;
        const platform::LONG result =
            writing ? platform::RegCreateKeyExW(platform::HKEY_LOCAL_MACHINE, kRuntimeKey, 0, access, &key_, nullptr)
                    : platform::RegOpenKeyExW(platform::HKEY_LOCAL_MACHINE, kRuntimeKey, 0, access, &key_);
        if (result != 0) key_ = nullptr;
    }
    RuntimeKey(const RuntimeKey&) = delete;
    RuntimeKey& operator=(const RuntimeKey&) = delete;
    ~RuntimeKey() {
        if (key_ != nullptr) platform::RegCloseKey(key_);
    }

    // A REG_SZ value (UTF-16, terminated) without its terminator.
    std::optional<std::wstring> String(const wchar_t* name) const {
        DWORD type = 0;
        DWORD size = 0;
        // The first query asks only for the type and size. A UTF-16 string needs an even, nonzero
        // byte count to hold at least its two-byte terminator.
        if (key_ == nullptr || platform::RegQueryValueExW(key_, name, &type, nullptr, &size) != 0 ||
            type != platform::REG_SZ || size % 2 != 0 || size == 0) {
            return std::nullopt;
        }
        std::vector<std::byte> bytes(size);
        // The value is kept only if its size is unchanged and it ends in a zero UTF-16 unit.
        // "4.09.00.0904" gives 26 bytes, of which the first 24 are converted.
        if (platform::RegQueryValueExW(key_, name, &type, reinterpret_cast<BYTE*>(bytes.data()), &size) != 0 ||
            size != bytes.size() || bytes[size - 1] != std::byte{0} || bytes[size - 2] != std::byte{0}) {
            return std::nullopt;
        }
        return platform::Utf16LeBytesToWide(std::span<const std::byte>(bytes).first(size - 2));
    }

    std::optional<DWORD> Number(const wchar_t* name) const {
        DWORD type = 0;
        DWORD value = 0;
        DWORD size = sizeof value;
        // Any type but REG_DWORD, or any size but four bytes, gives nullopt, so the caller's
        // default applies.
        if (key_ == nullptr ||
            platform::RegQueryValueExW(key_, name, &type, reinterpret_cast<BYTE*>(&value), &size) != 0 ||
            type != platform::REG_DWORD || size != sizeof value) {
            return std::nullopt;
        }
        return value;
    }

    void SetNumber(const wchar_t* name, DWORD value) const {
        if (key_ != nullptr) {
            // A failed write is not reported.
            platform::RegSetValueExW(key_, name, platform::REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                     sizeof value);
        }
    }

private:
    HKEY key_ = nullptr;
};

void Report(std::uint32_t reason, const char* text) {
    if (callback == nullptr) return;
    // The callback takes char* rather than const char*, so it is given pointers into local copies
    // that are valid only during the call.
    std::string message(text);
    std::string name("DirectX");
    callback(reason, 0, message.data(), name.data(), nullptr);
}

bool HasCabinet(const wchar_t* rootFolder) {
    if (rootFolder == nullptr) return false;
    // Only a file counts, not a folder of that name.
    const std::wstring cabinet = std::wstring(rootFolder) + L"\\" + kCabinet;
    const DWORD attributes = platform::GetFileAttributesW(cabinet.c_str());
    return attributes != platform::INVALID_FILE_ATTRIBUTES && (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

extern "C" {

int PLATFORM_STDCALL DirectXSetupGetVersion(std::uint32_t* version, std::uint32_t* revision) {
    // The temporary key is closed when the statement ends; the string it returns is a value.
    const auto text = RuntimeKey(platform::KEY_READ).String(L"Version");
    const auto installed = text ? dsetup::ParseRuntimeVersion(*text) : std::nullopt;
    if (!installed) return 0;
    if (version != nullptr) *version = installed->version;
    if (revision != nullptr) *revision = installed->revision;
    return 1;
}

int PLATFORM_STDCALL DirectXSetupSetCallback(DSetupCallback newCallback) {
    callback = newCallback;
    return 0;
}

int PLATFORM_STDCALL DirectXSetupW(void*, wchar_t* rootFolder, std::uint32_t flags) {
    // The cabinet is checked first, so a missing cabinet returns -2 without counting the run or
    // reporting anything.
    if (!HasCabinet(rootFolder)) return kSourceFileNotFound;
    const RuntimeKey key(platform::KEY_READ | platform::KEY_WRITE);
    // A missing counter starts from 0, so the first run stores 1.
    key.SetNumber(L"Setup runs", key.Number(L"Setup runs").value_or(0) + 1);
    key.SetNumber(L"Setup flags", flags);
    Report(kStartReason, "Preparing the runtime setup");
    for (int i = 0; i < kProgressReports; ++i) Report(kProgressReason, "Installing the runtime components");
    // The DWORD is converted to int, so a stored 0xFFFFFFFF comes back as -1. Without the value or
    // the key, the call returns 0.
    return static_cast<int>(key.Number(L"Setup result").value_or(0));
}

}  // extern "C"
