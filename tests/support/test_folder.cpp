#include "tests/support/test_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <system_error>

namespace testing_support {

namespace {

std::string VariableOf(const std::string& prefix) {
    std::string name = "CARPENTIX_TEST_FOLDER_" + prefix;
    std::ranges::transform(name, name.begin(), [](unsigned char c) {
        return std::isalnum(c) != 0 ? static_cast<char>(std::toupper(c)) : '_';
    });
    return name;
}

}  // namespace

std::filesystem::path TestFolder::Make(const std::string& prefix) {
    const std::string variable = VariableOf(prefix);
    const char* parents = ::getenv(variable.c_str());
    const std::filesystem::path under = parents != nullptr ? parents : std::filesystem::temp_directory_path();
    std::string pattern = (under / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    if (parents == nullptr) ::setenv(variable.c_str(), pattern.c_str(), 1);
    return pattern;
}

void TestFolder::Remove(const std::string& prefix, const std::filesystem::path& folder) {
    ::unsetenv(VariableOf(prefix).c_str());
    if (folder.empty()) return;
    std::error_code ec;
    // remove_all removes a link itself, not what it points to.
    std::filesystem::remove_all(folder, ec);
}

}  // namespace testing_support
