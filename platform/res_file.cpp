#include "platform/res_file.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/text.h"

namespace platform {

namespace {

// DataSize and HeaderSize open every header; DataVersion, MemoryFlags,
// LanguageId, Version and Characteristics close it.
constexpr std::size_t kSizesLength = 8;
constexpr std::size_t kTailLength = 16;
constexpr std::size_t kLanguageInTail = 6;
// A type or name takes at least one WORD (an empty text).
constexpr std::size_t kMinHeaderLength = kSizesLength + 2 + 2 + kTailLength;
constexpr std::size_t kEmptyEntryLength = 32;
constexpr WORD kOrdinalMarker = 0xFFFF;

WORD ReadWord(std::span<const std::byte> bytes, std::size_t at) {
    return static_cast<WORD>(std::to_integer<unsigned>(bytes[at]) |
                             (std::to_integer<unsigned>(bytes[at + 1]) << 8));
}

DWORD ReadDword(std::span<const std::byte> bytes, std::size_t at) {
    return static_cast<DWORD>(ReadWord(bytes, at)) | (static_cast<DWORD>(ReadWord(bytes, at + 2)) << 16);
}

// Padding that brings offset to the next DWORD boundary, never past limit.
std::size_t AlignUp(std::size_t offset, std::size_t limit) {
    const std::size_t padding = (4 - offset % 4) % 4;
    return offset + std::min(padding, limit - offset);
}

// A type or name field: 0xFFFF and a WORD number, or a zero-terminated
// UTF-16 text. It must end before end; pos moves past it.
std::optional<ResourceName> ReadNameField(std::span<const std::byte> bytes, std::size_t& pos, std::size_t end) {
    if (end - pos < 2) return std::nullopt;
    if (ReadWord(bytes, pos) == kOrdinalMarker) {
        if (end - pos < 4) return std::nullopt;
        const WORD id = ReadWord(bytes, pos + 2);
        pos += 4;
        return ResourceName(id);
    }
    std::u16string text;
    for (;;) {
        if (end - pos < 2) return std::nullopt;
        const WORD c = ReadWord(bytes, pos);
        pos += 2;
        if (c == 0) break;
        text.push_back(static_cast<char16_t>(c));
    }
    return ResourceName(std::wstring_view(Utf16ToWide(text)));
}

bool IsNamed(const ResourceName& name) { return name.IsNumber() || !name.name.empty(); }

struct ParsedEntry {
    ResourceEntry entry;
    std::size_t next = 0;  // where the following entry begins
};

// The entry at pos, or nullopt when it is malformed or does not fit.
std::optional<ParsedEntry> ReadEntry(std::span<const std::byte> bytes, std::size_t pos) {
    const std::size_t left = bytes.size() - pos;
    if (left < kSizesLength) return std::nullopt;
    const std::size_t dataSize = ReadDword(bytes, pos);
    const std::size_t headerSize = ReadDword(bytes, pos + 4);
    if (headerSize < kMinHeaderLength || headerSize > left || dataSize > left - headerSize) return std::nullopt;

    const std::size_t headerEnd = pos + headerSize;
    std::size_t field = pos + kSizesLength;
    const auto type = ReadNameField(bytes, field, headerEnd);
    if (!type) return std::nullopt;
    const auto name = ReadNameField(bytes, field, headerEnd);
    if (!name) return std::nullopt;
    field = AlignUp(field, headerEnd);
    if (headerEnd - field < kTailLength) return std::nullopt;

    ParsedEntry parsed;
    parsed.entry.type = *type;
    parsed.entry.name = *name;
    parsed.entry.language = ReadWord(bytes, field + kLanguageInTail);
    parsed.entry.data = bytes.subspan(headerEnd, dataSize);
    parsed.next = AlignUp(headerEnd + dataSize, bytes.size());
    return parsed;
}

}  // namespace

ResFile ParseResFile(std::span<const std::byte> bytes) {
    ResFile file;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        auto parsed = ReadEntry(bytes, pos);
        if (!parsed) return file;
        if (IsNamed(parsed->entry.type) && IsNamed(parsed->entry.name)) file.entries.push_back(parsed->entry);
        pos = parsed->next;
    }
    file.complete = true;
    return file;
}

bool LooksLikeResFile(std::span<const std::byte> bytes) {
    if (bytes.size() < kEmptyEntryLength) return false;
    // DataSize 0, HeaderSize 32, type and name both the number 0.
    return ReadDword(bytes, 0) == 0 && ReadDword(bytes, 4) == kEmptyEntryLength &&
           ReadDword(bytes, 8) == kOrdinalMarker && ReadDword(bytes, 12) == kOrdinalMarker;
}

}  // namespace platform
