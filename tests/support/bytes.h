// Bytes from text, for tests that write files, resources and packages.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace testing_support {

inline std::vector<std::byte> BytesOf(std::string_view text) {
    std::vector<std::byte> bytes;
    for (const char c : text) bytes.push_back(static_cast<std::byte>(c));
    return bytes;
}

}  // namespace testing_support
