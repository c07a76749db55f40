// What a followed link could change about a host file outside the machine:
// its bytes, its permissions and its extended attributes, read without
// following a link.
#pragma once

#include <sys/stat.h>
#include <sys/xattr.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace testing_support {

// Records a host file as seen without following a link. When lstat fails, only `exists` stays
// false and every other field keeps its zero or empty default. The defaulted `==` compares all
// four fields, so a test can compare a before and an after state in one check.
struct HostFileState {
    bool exists = false;
    std::string bytes;
    mode_t mode = 0;
    std::map<std::string, std::string> attributes;

    bool operator==(const HostFileState&) const = default;

    // Prints the mode in octal and each extended attribute as its name with its value length only,
    // because values such as the layer's stored attributes are raw bytes, not text.
    friend std::ostream& operator<<(std::ostream& out, const HostFileState& state) {
        out << (state.exists ? "" : "(absent) ") << "mode " << std::oct << state.mode << std::dec << " bytes '"
            << state.bytes << "' attributes";
        for (const auto& [name, value] : state.attributes) out << " " << name << "(" << value.size() << ")";
        return out;
    }
};

inline HostFileState StateOf(const std::filesystem::path& file) {
    HostFileState state;
    struct stat st {};
    // lstat reports on a link itself rather than its target. A missing name returns the empty
    // state, so a file that disappears and a file that never existed compare equal.
    if (::lstat(file.c_str(), &st) != 0) return state;
    state.exists = true;
    state.mode = st.st_mode;
    std::ifstream in(file, std::ios::binary);
    state.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // llistxattr fills the buffer with names that each end in a NUL and returns their total
    // length, or -1 on error, in which case the loop does not run. For example,
    // "user.a\0user.bc\0" gives length 15: `at` goes 0, then 7, then 15, and the loop stops.
    std::vector<char> names(4096);
    const ssize_t length = ::llistxattr(file.c_str(), names.data(), names.size());
    for (ssize_t at = 0; at < length;) {
        const std::string name(names.data() + at);
        std::vector<char> value(4096);
        const ssize_t size = ::lgetxattr(file.c_str(), name.c_str(), value.data(), value.size());
        // A failed or empty read (size -1 or 0) records the name with an empty value, so the
        // attribute still counts in equality.
        state.attributes[name] = std::string(value.data(), size > 0 ? static_cast<std::size_t>(size) : 0);
        at += static_cast<ssize_t>(name.size()) + 1;
    }
    return state;
}

}  // namespace testing_support
