// A small .res file exactly as windres writes it, for tests of the .res
// reader and of the resource tool. It comes from:
//   LANGUAGE 7, 1
//   STRINGTABLE { 1 L"eins"  17 L"x" }
//   MyData RCDATA { 1, 2, 3 }
//   5 CUSTOM { "ab" }
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace testing_support {

// Bytes written as lower-case hexadecimal pairs.
inline std::vector<std::byte> BytesFromHex(std::string_view text) {
    std::vector<std::byte> bytes;
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::byte>(digit(text[i]) * 16 + digit(text[i + 1])));
    }
    return bytes;
}

inline std::vector<std::byte> WindresSampleRes() {
    return BytesFromHex(
        "0000000020000000ffff0000ffff000000000000000000000000000000000000"
        "020000002c00000043005500530054004f004d000000ffff0500000000000000"
        "301007040000000000000000616200002800000020000000ffff0600ffff0100"
        "0000000030100704000000000000000000000400650069006e00730000000000"
        "0000000000000000000000000000000000000000000000002200000020000000"
        "ffff0600ffff0200000000003010070400000000000000000000010078000000"
        "0000000000000000000000000000000000000000000000000000000006000000"
        "2c000000ffff0a004d0059004400410054004100000000000000000030100704"
        "00000000000000000100020003000000");
}

}  // namespace testing_support
