// The test folders on Windows: made in the system's temporary folder (or the
// parent's, for a death test's child), named after the process and a count.
#include "tests/support/test_folder.h"

#include <atomic>
#include <cstdlib>
#include <system_error>

#include "platform/win32/windows_api.h"

namespace testing_support {

std::filesystem::path TestFolder::Make(const std::string& prefix) {
    static std::atomic<unsigned> count{0};
    const std::string variable = TestFolder::Variable(prefix);
    const char* parents = std::getenv(variable.c_str());
    std::error_code ec;
    const std::filesystem::path under = parents != nullptr ? parents : std::filesystem::temp_directory_path(ec);
    if (ec) return {};
    // A name no other process uses: its id, then a count until a new one.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::filesystem::path folder =
            under / (prefix + "-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(count++));
        if (::CreateDirectoryW(folder.c_str(), nullptr)) {
            if (parents == nullptr) ::_putenv_s(variable.c_str(), folder.string().c_str());
            return folder;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS) return {};
    }
    return {};
}

void TestFolder::Remove(const std::string& prefix, const std::filesystem::path& folder) {
    ::_putenv_s(TestFolder::Variable(prefix).c_str(), "");
    if (folder.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}

}  // namespace testing_support
