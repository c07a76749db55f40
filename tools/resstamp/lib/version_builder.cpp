#include "tools/resstamp/lib/version_builder.h"

#include "tools/resstamp/lib/byte_writer.h"

#include <charconv>
#include <stdexcept>

#include "platform/text.h"

namespace resbuilder {

namespace {

constexpr std::uint32_t kFixedSignature = 0xFEEF04BD;
constexpr std::uint32_t kFixedStructVersion = 0x00010000;
constexpr std::uint16_t kBinary = 0;
constexpr std::uint16_t kText = 1;

// One node of the version tree before it is laid out.
struct Node {
    std::wstring key;
    std::uint16_t type = kText;
    std::vector<std::byte> value;
    std::uint16_t valueLength = 0;  // bytes, or UTF-16 characters for text
    std::vector<Node> children;
};

// Lays the node out at out's end, which is DWORD-aligned; its length
// excludes the padding after it.
void Write(std::vector<std::byte>& out, const Node& node) {
    const std::size_t begin = out.size();
    PutWord(out, 0);  // wLength, known at the end
    PutWord(out, node.valueLength);
    PutWord(out, node.type);
    const auto key = platform::WideToUtf16LeBytes(node.key, true);
    out.insert(out.end(), key.begin(), key.end());
    PadToDword(out);
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const auto& child : node.children) {
        PadToDword(out);
        Write(out, child);
    }
    const std::size_t length = out.size() - begin;
    if (length > 0xFFFF) throw std::length_error("version block longer than 65535 bytes");
    out[begin] = static_cast<std::byte>(length & 0xFF);
    out[begin + 1] = static_cast<std::byte>(length >> 8);
}

std::vector<std::byte> FixedPart(const VersionDescription& described) {
    std::vector<std::byte> out;
    PutDword(out, kFixedSignature);
    PutDword(out, kFixedStructVersion);
    PutDword(out, static_cast<std::uint32_t>(described.fileVersion >> 32));
    PutDword(out, static_cast<std::uint32_t>(described.fileVersion & 0xFFFFFFFF));
    PutDword(out, static_cast<std::uint32_t>(described.productVersion >> 32));
    PutDword(out, static_cast<std::uint32_t>(described.productVersion & 0xFFFFFFFF));
    PutDword(out, described.flagsMask);
    PutDword(out, described.flags);
    PutDword(out, described.fileOS);
    PutDword(out, described.fileType);
    PutDword(out, 0);  // subtype
    PutDword(out, 0);  // date, most significant half
    PutDword(out, 0);  // date, least significant half
    return out;
}

Node StringNode(const std::wstring& name, const std::wstring& value) {
    Node node{name, kText, platform::WideToUtf16LeBytes(value, true), 0, {}};
    const std::size_t characters = node.value.size() / 2;
    if (characters > 0xFFFF) throw std::length_error("version string too long");
    node.valueLength = static_cast<std::uint16_t>(characters);
    return node;
}

Node StringFileInfo(const std::vector<VersionStringTable>& tables) {
    Node info{L"StringFileInfo", kText, {}, 0, {}};
    for (const auto& table : tables) {
        Node tableNode{table.key, kText, {}, 0, {}};
        for (const auto& [name, value] : table.strings) tableNode.children.push_back(StringNode(name, value));
        info.children.push_back(std::move(tableNode));
    }
    return info;
}

Node VarFileInfo(const std::vector<std::pair<std::uint16_t, std::uint16_t>>& translations) {
    Node translation{L"Translation", kBinary, {}, 0, {}};
    for (const auto& [language, codePage] : translations) {
        PutWord(translation.value, language);
        PutWord(translation.value, codePage);
    }
    if (translation.value.size() > 0xFFFF) throw std::length_error("translation table too long");
    translation.valueLength = static_cast<std::uint16_t>(translation.value.size());
    return Node{L"VarFileInfo", kText, {}, 0, {std::move(translation)}};
}

}  // namespace

std::vector<std::byte> BuildVersionResource(const VersionDescription& described) {
    Node root{L"VS_VERSION_INFO", kBinary, {}, 0, {}};
    if (described.withFixedPart) {
        root.value = FixedPart(described);
        root.valueLength = static_cast<std::uint16_t>(root.value.size());
    }
    if (!described.stringTables.empty()) root.children.push_back(StringFileInfo(described.stringTables));
    if (!described.translations.empty()) root.children.push_back(VarFileInfo(described.translations));
    std::vector<std::byte> out;
    Write(out, root);
    return out;
}

std::optional<std::uint64_t> ParseVersion(std::string_view text) {
    std::uint64_t packed = 0;
    for (int part = 0; part < 4; ++part) {
        unsigned value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end == text.data() || value > 0xFFFF) return std::nullopt;
        packed = (packed << 16) | value;
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (part < 3) {
            if (text.empty() || text.front() != '.') return std::nullopt;
            text.remove_prefix(1);
        }
    }
    if (!text.empty()) return std::nullopt;
    return packed;
}

}  // namespace resbuilder
