#include "tests/support/test_folder.h"

#include <stdlib.h>

#include <system_error>

namespace testing_support {

std::filesystem::path TestFolder::Make(const std::string& prefix) {
    const std::string variable = TestFolder::Variable(prefix);
    const char* parents = ::getenv(variable.c_str());
    const std::filesystem::path under = parents != nullptr ? parents : std::filesystem::temp_directory_path();
    std::string pattern = (under / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    if (parents == nullptr) ::setenv(variable.c_str(), pattern.c_str(), 1);
    return pattern;
}

void TestFolder::Remove(const std::string& prefix, const std::filesystem::path& folder) {
    ::unsetenv(TestFolder::Variable(prefix).c_str());
    if (folder.empty()) return;
    std::error_code ec;
    // remove_all removes a link itself, not what it points to.
    std::filesystem::remove_all(folder, ec);
}

}  // namespace testing_support
