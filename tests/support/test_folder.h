// A temporary folder of a test's own, which also holds the folders of its
// threadsafe death tests' children. Such a child runs the test again from
// SetUp and exits inside the statement, so it never reaches TearDown: a
// folder of its own elsewhere would be left behind. The parent names its
// folder in the environment, the child makes a fresh one inside it, and the
// parent's removal takes both.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

namespace testing_support {

// The prefix of the folders the machine fixture makes for its tests.
inline constexpr const char* kMachineTestFolderPrefix = "carpentix-test";

class TestFolder {
public:
    // A new folder named after `prefix`: in the system's temporary folder,
    // or in the parent's when this is a death test's child. Empty when it
    // cannot be made.
    static std::filesystem::path Make(const std::string& prefix);
    // Forgets the folder given by Make and removes it with what it holds,
    // never following a link inside it.
    static void Remove(const std::string& prefix, const std::filesystem::path& folder);

    // The environment variable that names a parent's folder to its children.
    static std::string Variable(const std::string& prefix) {
        std::string name = "CARPENTIX_TEST_FOLDER_" + prefix;
        std::ranges::transform(name, name.begin(), [](unsigned char c) {
            return std::isalnum(c) != 0 ? static_cast<char>(std::toupper(c)) : '_';
        });
        return name;
    }
};

}  // namespace testing_support
