// The paths open file handles were opened by. A handle's value is reused by
// the system once it is closed, so an entry counts only until CreateFileW
// hands the same value out again (or ForgetOpenPath drops it).

#include <map>
#include <mutex>

#include "platform/win32/file_internal.h"

namespace platform::win32::files {

namespace {

struct OpenPaths {
    std::mutex mutex;
    std::map<HANDLE, std::wstring> paths;
};

OpenPaths& Table() {
    static OpenPaths table;
    return table;
}

}  // namespace

void RememberOpenPath(HANDLE file, std::wstring fullPath) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    table.paths.insert_or_assign(file, std::move(fullPath));
}

void ForgetOpenPath(HANDLE file) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    table.paths.erase(file);
}

std::optional<std::wstring> OpenPathOf(HANDLE file) {
    auto& table = Table();
    std::lock_guard lock(table.mutex);
    const auto found = table.paths.find(file);
    if (found == table.paths.end()) return std::nullopt;
    return found->second;
}

}  // namespace platform::win32::files
