// Version-block queries on arbitrary bytes, the ones the installer makes:
// the fixed part, the translation table, the product name and a string of
// each translation's table. Answers must lie inside the block and agree
// with the lengths reported.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/resources.h"

namespace {

using Block = std::span<const std::byte>;

bool Query(Block block, const std::wstring& path, Block* value, platform::UINT* length) {
    if (!platform::VerQueryValueW(block, path, value, length)) return false;
    const bool inside = value->data() >= block.data() && value->data() + value->size() <= block.data() + block.size();
    if (!inside) std::abort();
    return true;
}

void CheckText(Block block, const std::wstring& path) {
    Block value;
    platform::UINT length = 0;
    // Text nodes count UTF-16 characters; binary ones bytes.
    if (Query(block, path, &value, &length) && value.size() != length * 2u && value.size() != length) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Block block(reinterpret_cast<const std::byte*>(data), size);
    Block value;
    platform::UINT length = 0;
    if (Query(block, L"\\", &value, &length) && value.size() < sizeof(platform::VS_FIXEDFILEINFO)) std::abort();
    CheckText(block, L"\\StringFileInfo\\040004b0\\ProductName");

    if (!Query(block, L"\\VarFileInfo\\Translation", &value, &length)) return 0;
    if (value.size() != length) std::abort();
    for (std::size_t i = 0; i + 4 <= value.size(); i += 4) {
        auto word = [&](std::size_t at) {
            return std::to_integer<unsigned>(value[at]) | (std::to_integer<unsigned>(value[at + 1]) << 8);
        };
        wchar_t key[9];
        std::swprintf(key, 9, L"%04x%04x", word(i), word(i + 2));
        CheckText(block, std::wstring(L"\\StringFileInfo\\") + key + L"\\ProductVersion");
    }
    return 0;
}
