#include "platform/posix/hostpath.h"

#include <system_error>

#include "platform/error.h"
#include "platform/path.h"
#include "platform/posix/machine.h"
#include "platform/text.h"

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

bool IsValidName(std::wstring_view name) {
    for (wchar_t c : name) {
        if (c < 32) return false;
        switch (c) {
        case L'<': case L'>': case L':': case L'"': case L'|': case L'?': case L'*':
            return false;
        default:
            break;
        }
    }
    return true;
}

// The existing entry of folder whose name equals name without regard to
// case, or name itself when there is none.
fs::path FindEntry(const fs::path& folder, const std::wstring& name, bool& found) {
    std::error_code ec;
    fs::path exact = folder / WideToUtf8(name);
    if (fs::exists(fs::symlink_status(exact, ec))) {
        found = true;
        return exact;
    }
    found = false;
    if (!fs::is_directory(folder, ec)) return exact;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::wstring entry = Utf8ToWide(it->path().filename().string());
        if (EqualsIgnoreCase(entry, name)) {
            found = true;
            return it->path();
        }
    }
    return exact;
}

// Windows drops trailing dots and blanks of every name ("a. " is "a").
std::wstring TrimName(std::wstring name) {
    if (name == L"." || name == L"..") return name;
    while (!name.empty() && (name.back() == L'.' || name.back() == L' ')) name.pop_back();
    return name;
}

}  // namespace

fs::path DriveFolder(wchar_t letter) {
    const auto lower = static_cast<char>((letter | 0x20) & 0x7F);
    return MachineDirectory() / (std::string("drive_") + lower);
}

HostPathResult ToHostPath(std::wstring_view windowsPath) {
    if (windowsPath.empty()) return {{}, ERROR_PATH_NOT_FOUND};
    const PathElements e = SplitPath(GetFullPath(windowsPath));
    if (e.rootName.size() != 2 || e.rootName[1] != L':') return {{}, ERROR_BAD_NETPATH};
    EnsureMachine();
    fs::path host = DriveFolder(e.rootName[0]);
    std::error_code ec;
    if (!fs::is_directory(host, ec)) return {{}, ERROR_PATH_NOT_FOUND};
    bool searching = true;
    for (const auto& raw : e.names) {
        const std::wstring name = TrimName(raw);
        if (name.empty() || !IsValidName(name)) return {{}, ERROR_INVALID_NAME};
        if (searching) {
            bool found = false;
            host = FindEntry(host, name, found);
            searching = found;
        } else {
            host /= WideToUtf8(name);
        }
    }
    return {host, ERROR_SUCCESS};
}

std::optional<std::wstring> ToWindowsPath(const fs::path& hostPath) {
    std::error_code ec;
    const fs::path machine = fs::weakly_canonical(MachineDirectory(), ec);
    const fs::path path = fs::weakly_canonical(fs::absolute(hostPath, ec), ec);
    auto mit = machine.begin();
    auto pit = path.begin();
    for (; mit != machine.end() && pit != path.end() && *mit == *pit; ++mit, ++pit) {
    }
    std::string drive;
    if (mit == machine.end() && pit != path.end()) drive = pit->string();
    if (drive.size() != 7 || drive.rfind("drive_", 0) != 0 || drive[6] < 'a' || drive[6] > 'z') {
        // Outside every drive folder: the host's files through Z:.
        if (!path.is_absolute()) return std::nullopt;
        std::wstring out = L"Z:";
        for (auto it = ++path.begin(); it != path.end(); ++it) {
            if (!it->empty()) out += L"\\" + Utf8ToWide(it->string());
        }
        if (out.size() == 2) out += L"\\";
        return out;
    }
    std::wstring out;
    out += static_cast<wchar_t>(drive[6] - 'a' + 'A');
    out += L":\\";
    bool first = true;
    for (++pit; pit != path.end(); ++pit) {
        if (pit->empty()) continue;
        if (!first) out += L'\\';
        out += Utf8ToWide(pit->string());
        first = false;
    }
    return out;
}

}  // namespace platform::posix
