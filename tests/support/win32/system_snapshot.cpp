#include "tests/support/win32/system_snapshot.h"

#include <cstdlib>
#include <cwctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/win32/windows_api.h"

namespace testing_support {

namespace {

namespace fs = std::filesystem;

// The program folders too: the installer's tests put their products there;
// and the Start menus and desktops, which hold their shortcuts.
std::vector<std::wstring> Folders() {
    std::vector<std::wstring> folders = {L"C:\\",
                                         L"C:\\Users\\Public",
                                         L"C:\\Users\\Public\\Desktop",
                                         L"C:\\ProgramData",
                                         L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs",
                                         L"C:\\Program Files",
                                         L"C:\\Program Files (x86)"};
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile != nullptr && *profile != 0) {
        folders.push_back(std::wstring(profile) + L"\\Desktop");
        folders.push_back(std::wstring(profile) + L"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs");
    }
    return folders;
}

struct RootKey {
    HKEY root;
    const wchar_t* path;
};
const RootKey kKeys[] = {{HKEY_LOCAL_MACHINE, L"Software"}, {HKEY_CURRENT_USER, L"Software"},
                         {HKEY_CURRENT_USER, L""}, {HKEY_CLASSES_ROOT, L""}};
// Both views of the registry: the layer works in the 32-bit one (on a
// 64-bit system, below Wow6432Node), the system in its own.
const REGSAM kViews[] = {KEY_WOW64_64KEY, KEY_WOW64_32KEY};
// Keys that stay while tests change their values: the graphics runtime's,
// where the stand-in setup counts its runs and tests choose its result.
const RootKey kValueKeys[] = {{HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\DirectX"}};

std::wstring Folded(std::wstring name) {
    for (auto& c : name) c = static_cast<wchar_t>(std::towlower(c));
    return name;
}

std::set<std::wstring> NamesIn(const std::wstring& folder) {
    std::set<std::wstring> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        names.insert(Folded(it->path().filename().wstring()));
    }
    return names;
}

std::set<std::wstring> SubkeysOf(HKEY root, const std::wstring& path, REGSAM view) {
    std::set<std::wstring> names;
    HKEY key = nullptr;
    if (::RegOpenKeyExW(root, path.c_str(), 0, KEY_READ | view, &key) != ERROR_SUCCESS) return names;
    wchar_t name[256];
    for (DWORD i = 0;; ++i) {
        DWORD size = 256;
        if (::RegEnumKeyExW(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.insert(Folded(std::wstring(name, size)));
    }
    ::RegCloseKey(key);
    return names;
}

}  // namespace

SystemSnapshot::KeyValues SystemSnapshot::ValuesOf(void* root, const std::wstring& path, unsigned long view) {
    KeyValues saved{root, path, view, {}};
    HKEY key = nullptr;
    if (::RegOpenKeyExW(reinterpret_cast<HKEY>(root), path.c_str(), 0, KEY_READ | static_cast<REGSAM>(view),
                        &key) != ERROR_SUCCESS) {
        return saved;
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        DWORD nameSize = 16384;
        DWORD type = 0;
        DWORD dataSize = 0;
        if (::RegEnumValueW(key, i, name, &nameSize, nullptr, &type, nullptr, &dataSize) != ERROR_SUCCESS) break;
        Value value{std::wstring(name, nameSize), type, std::vector<unsigned char>(dataSize)};
        if (::RegQueryValueExW(key, value.name.c_str(), nullptr, &type, value.data.data(), &dataSize) ==
            ERROR_SUCCESS) {
            value.data.resize(dataSize);
            saved.values.push_back(std::move(value));
        }
    }
    ::RegCloseKey(key);
    return saved;
}

void SystemSnapshot::PutBack(const KeyValues& saved) {
    HKEY key = nullptr;
    if (::RegOpenKeyExW(reinterpret_cast<HKEY>(saved.root), saved.path.c_str(), 0,
                        KEY_ALL_ACCESS | static_cast<REGSAM>(saved.view), &key) != ERROR_SUCCESS) {
        return;
    }
    const KeyValues now = ValuesOf(saved.root, saved.path, saved.view);
    for (const Value& value : now.values) ::RegDeleteValueW(key, value.name.c_str());
    for (const Value& value : saved.values) {
        ::RegSetValueExW(key, value.name.c_str(), 0, value.type, value.data.data(),
                         static_cast<DWORD>(value.data.size()));
    }
    ::RegCloseKey(key);
}

SystemSnapshot SystemSnapshot::Take() {
    SystemSnapshot snapshot;
    for (const std::wstring& folder : Folders()) snapshot.folders_.push_back({folder, NamesIn(folder)});
    for (const REGSAM view : kViews) {
        for (const auto& [root, path] : kKeys) {
            snapshot.keys_.push_back({reinterpret_cast<void*>(root), path, view, SubkeysOf(root, path, view)});
        }
        for (const auto& [root, path] : kValueKeys) {
            snapshot.values_.push_back(ValuesOf(reinterpret_cast<void*>(root), path, view));
        }
    }
    return snapshot;
}

void SystemSnapshot::RemoveWhatCameSince(const std::filesystem::path& asideFolder) const {
    unsigned moved = 0;
    for (const auto& place : folders_) {
        std::error_code ec;
        for (fs::directory_iterator it(place.folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (place.names.contains(Folded(it->path().filename().wstring()))) continue;
            // Read-only files would refuse their removal.
            std::error_code ignored;
            for (fs::recursive_directory_iterator inner(it->path(), ignored), last; !ignored && inner != last;
                 inner.increment(ignored)) {
                ::SetFileAttributesW(inner->path().c_str(), FILE_ATTRIBUTE_NORMAL);
            }
            ::SetFileAttributesW(it->path().c_str(), FILE_ATTRIBUTE_NORMAL);
            fs::remove_all(it->path(), ignored);
            // A handle the test left open keeps it; out of the way, the next
            // test still starts without it.
            if (fs::exists(it->path(), ignored) && !asideFolder.empty()) {
                const fs::path aside = asideFolder / (L"left-" + std::to_wstring(++moved));
                ::MoveFileExW(it->path().c_str(), aside.c_str(), MOVEFILE_REPLACE_EXISTING);
            }
        }
    }
    for (const auto& place : keys_) {
        const HKEY root = reinterpret_cast<HKEY>(place.root);
        const REGSAM view = static_cast<REGSAM>(place.view);
        HKEY parent = nullptr;
        if (::RegOpenKeyExW(root, place.path.c_str(), 0, KEY_ALL_ACCESS | view, &parent) != ERROR_SUCCESS) continue;
        for (const auto& name : SubkeysOf(root, place.path, view)) {
            if (place.names.contains(name)) continue;
            ::RegDeleteTreeW(parent, name.c_str());
            ::RegDeleteKeyExW(parent, name.c_str(), view, 0);
        }
        ::RegCloseKey(parent);
    }
    for (const auto& saved : values_) PutBack(saved);
}

}  // namespace testing_support
