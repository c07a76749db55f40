#include "tests/support/machine_snapshot.h"

#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <utility>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/text.h"
#include "tests/support/machine_paths.h"

namespace testing_support {

namespace fs = std::filesystem;
using namespace platform;

namespace {

std::uint64_t HashFile(const fs::path& path, std::uint64_t& size) {
    std::uint64_t hash = 14695981039346656037ull;
    size = 0;
    std::ifstream in(path, std::ios::binary);
    char buffer[8192];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const auto got = static_cast<std::size_t>(in.gcount());
        for (std::size_t i = 0; i < got; ++i) {
            hash ^= static_cast<unsigned char>(buffer[i]);
            hash *= 1099511628211ull;
        }
        size += got;
    }
    return hash;
}

std::vector<BYTE> SecurityOf(const std::wstring& path) {
    const SECURITY_INFORMATION all =
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION;
    DWORD needed = 0;
    GetFileSecurityW(path.c_str(), all, nullptr, 0, &needed);
    if (needed == 0) return {};
    std::vector<BYTE> bytes(needed);
    if (!GetFileSecurityW(path.c_str(), all, bytes.data(), needed, &needed)) return {};
    bytes.resize(needed);
    return bytes;
}

bool IsExcluded(const std::wstring& path, const std::vector<std::wstring>& excluded) {
    for (const auto& name : excluded) {
        if (path.size() < name.size() || !EqualsIgnoreCase(std::wstring_view(path).substr(0, name.size()), name))
            continue;
        if (path.size() == name.size() || IsSeparator(path[name.size()])) return true;
    }
    return false;
}

void TakeFiles(MachineSnapshot& snapshot, const std::vector<std::wstring>& excluded) {
    const fs::path drive = HostPathOf(L"C:\\");
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(drive, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const std::wstring windowsPath = WindowsPathOf(it->path());
        if (windowsPath.empty()) continue;
        if (IsExcluded(windowsPath, excluded)) {
            if (it->is_directory()) it.disable_recursion_pending();
            continue;
        }
        FileState state;
        state.folder = it->is_directory();
        state.attributes = GetFileAttributesW(windowsPath.c_str());
        state.security = SecurityOf(windowsPath);
        if (!state.folder) state.contentHash = HashFile(it->path(), state.size);
        snapshot.files.emplace(windowsPath, std::move(state));
    }
}

void TakeKey(HKEY key, const std::wstring& name, MachineSnapshot& snapshot,
             const std::vector<std::wstring>& excluded) {
    if (IsExcluded(name, excluded)) return;
    KeyState& state = snapshot.keys[name];
    std::wstring valueName;
    DWORD type = 0;
    std::vector<BYTE> data;
    for (DWORD i = 0; RegEnumValueW(key, i, valueName, &type, &data) == ERROR_SUCCESS; ++i) {
        state.values[valueName] = ValueState{type, data};
    }
    std::wstring subName;
    for (DWORD i = 0; RegEnumKeyExW(key, i, subName) == ERROR_SUCCESS; ++i) {
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, subName.c_str(), 0, KEY_READ, &sub) != ERROR_SUCCESS) {
            snapshot.keys[name + L"\\" + subName];  // seen, but unreadable
            continue;
        }
        TakeKey(sub, name + L"\\" + subName, snapshot, excluded);
        RegCloseKey(sub);
    }
}

void TakeRegistry(MachineSnapshot& snapshot, const std::vector<std::wstring>& excluded) {
    // HKEY_CLASSES_ROOT is a view of HKEY_LOCAL_MACHINE\Software\Classes.
    const std::pair<HKEY, const wchar_t*> roots[] = {
        {HKEY_LOCAL_MACHINE, L"HKEY_LOCAL_MACHINE"},
        {HKEY_CURRENT_USER, L"HKEY_CURRENT_USER"},
        {HKEY_USERS, L"HKEY_USERS"},
    };
    for (const auto& [root, name] : roots) TakeKey(root, name, snapshot, excluded);
}

std::string Hex(const std::vector<BYTE>& bytes) {
    std::ostringstream out;
    const std::size_t shown = bytes.size() < 48 ? bytes.size() : 48;
    for (std::size_t i = 0; i < shown; ++i) {
        out << std::hex << std::setw(2) << std::setfill('0') << static_cast<unsigned>(bytes[i]);
    }
    if (shown < bytes.size()) out << "...(" << std::dec << bytes.size() << " bytes)";
    return out.str();
}

std::string Describe(const FileState& state) {
    std::ostringstream out;
    out << (state.folder ? "folder" : "file") << " attributes 0x" << std::hex << state.attributes;
    if (!state.folder) out << std::dec << ", " << state.size << " bytes, hash " << std::hex << state.contentHash;
    out << ", security " << Hex(state.security);
    return out.str();
}

std::string Describe(const ValueState& state) {
    std::ostringstream out;
    out << "type " << state.type << " data " << Hex(state.data);
    return out.str();
}

// Walks two sorted maps side by side and reports every name present in one
// only or with different contents.
template <typename Map, typename Changed>
void Compare(const Map& before, const Map& after, const std::string& what, std::ostringstream& out,
             Changed&& changed) {
    auto b = before.begin();
    auto a = after.begin();
    while (b != before.end() || a != after.end()) {
        if (a == after.end() || (b != before.end() && b->first < a->first)) {
            out << "- " << what << " " << WideToUtf8(b->first) << "\n";
            ++b;
        } else if (b == before.end() || a->first < b->first) {
            out << "+ " << what << " " << WideToUtf8(a->first) << "\n";
            ++a;
        } else {
            if (!(b->second == a->second)) changed(b->first, b->second, a->second);
            ++a;
            ++b;
        }
    }
}

}  // namespace

MachineSnapshot TakeSnapshot(const std::vector<std::wstring>& excluded) {
    MachineSnapshot snapshot;
    const std::vector<std::wstring> systemOwn = SystemOwnPlaces();
    std::vector<std::wstring> left = excluded;
    left.insert(left.end(), systemOwn.begin(), systemOwn.end());
    TakeFiles(snapshot, left);
    TakeRegistry(snapshot, systemOwn);
    return snapshot;
}

std::string Difference(const MachineSnapshot& before, const MachineSnapshot& after) {
    std::ostringstream out;
    Compare(before.files, after.files, "file", out,
            [&](const std::wstring& name, const FileState& was, const FileState& is) {
                out << "~ " << WideToUtf8(name) << ": " << Describe(was) << " -> " << Describe(is) << "\n";
            });
    Compare(before.keys, after.keys, "key", out, [&](const std::wstring& key, const KeyState& was, const KeyState& is) {
        const std::string prefix = "value " + WideToUtf8(key) + " :";
        Compare(was.values, is.values, prefix, out,
                [&](const std::wstring& value, const ValueState& wasValue, const ValueState& isValue) {
                    out << "~ " << prefix << " " << WideToUtf8(value) << ": " << Describe(wasValue) << " -> "
                        << Describe(isValue) << "\n";
                });
    });
    return out.str();
}

}  // namespace testing_support
