// Queries inside a VS_VERSIONINFO block. Every node is
//   WORD wLength (the node with its children, without trailing padding)
//   WORD wValueLength (bytes, or UTF-16 characters when wType is 1)
//   WORD wType (1 text, 0 binary)
//   zero-terminated UTF-16 key, padding to a DWORD
//   value, padding to a DWORD, children (each starting on a DWORD)
// and every read is checked against both the block and the node it is in.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/text.h"

namespace platform {

namespace {

constexpr std::size_t kNodeHeaderLength = 6;
constexpr WORD kTextValue = 1;

WORD ReadWord(std::span<const std::byte> bytes, std::size_t at) {
    return static_cast<WORD>(std::to_integer<unsigned>(bytes[at]) |
                             (std::to_integer<unsigned>(bytes[at + 1]) << 8));
}

// Next DWORD boundary of the block, never past limit.
std::size_t AlignUp(std::size_t offset, std::size_t limit) {
    const std::size_t padding = (4 - offset % 4) % 4;
    return offset + std::min(padding, limit - offset);
}

struct Node {
    std::size_t end = 0;  // one past the node's last byte
    WORD valueLength = 0;
    WORD type = 0;
    std::wstring key;
    std::size_t valueBegin = 0;
    std::size_t valueEnd = 0;
    std::size_t childrenBegin = 0;
};

// The node at begin, which must end at or before limit.
std::optional<Node> ReadNode(std::span<const std::byte> block, std::size_t begin, std::size_t limit) {
    if (begin > limit || limit - begin < kNodeHeaderLength) return std::nullopt;
    const std::size_t length = ReadWord(block, begin);
    if (length < kNodeHeaderLength || length > limit - begin) return std::nullopt;

    Node node;
    node.end = begin + length;
    node.valueLength = ReadWord(block, begin + 2);
    node.type = ReadWord(block, begin + 4);

    std::u16string key;
    std::size_t pos = begin + kNodeHeaderLength;
    for (;;) {
        if (node.end - pos < 2) return std::nullopt;
        const WORD c = ReadWord(block, pos);
        pos += 2;
        if (c == 0) break;
        key.push_back(static_cast<char16_t>(c));
    }
    node.key = Utf16ToWide(key);

    node.valueBegin = AlignUp(pos, node.end);
    const std::size_t valueBytes =
        node.type == kTextValue ? std::size_t{node.valueLength} * 2 : std::size_t{node.valueLength};
    if (valueBytes > node.end - node.valueBegin) return std::nullopt;
    node.valueEnd = node.valueBegin + valueBytes;
    node.childrenBegin = AlignUp(node.valueEnd, node.end);
    return node;
}

// The child of parent whose key equals key without regard to case.
std::optional<Node> FindChild(std::span<const std::byte> block, const Node& parent, std::wstring_view key) {
    std::size_t pos = parent.childrenBegin;
    while (pos < parent.end) {
        auto child = ReadNode(block, pos, parent.end);
        if (!child) return std::nullopt;
        if (EqualsIgnoreCase(child->key, key)) return child;
        pos = AlignUp(child->end, parent.end);
    }
    return std::nullopt;
}

// "\StringFileInfo\040004b0\ProductName" to its names; "\" has none.
std::vector<std::wstring_view> SplitSubBlock(std::wstring_view subBlock) {
    std::vector<std::wstring_view> names;
    while (!subBlock.empty()) {
        const std::size_t cut = subBlock.find(L'\\');
        const std::wstring_view name = subBlock.substr(0, cut);
        if (!name.empty()) names.push_back(name);
        if (cut == std::wstring_view::npos) break;
        subBlock.remove_prefix(cut + 1);
    }
    return names;
}

}  // namespace

bool VerQueryValueW(std::span<const std::byte> block, std::wstring_view subBlock,
                    std::span<const std::byte>* value, UINT* length) {
    auto node = ReadNode(block, 0, block.size());
    if (!node) return false;
    const auto names = SplitSubBlock(subBlock);
    for (const auto name : names) {
        node = FindChild(block, *node, name);
        if (!node) return false;
    }
    const std::size_t valueBytes = node->valueEnd - node->valueBegin;
    // The root's value is the fixed part; without a whole one there is none.
    if (names.empty() && valueBytes < sizeof(VS_FIXEDFILEINFO)) return false;
    if (value != nullptr) *value = block.subspan(node->valueBegin, valueBytes);
    if (length != nullptr) *length = node->valueLength;
    return true;
}

}  // namespace platform
