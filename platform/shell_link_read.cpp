// Reading the Shell Link binary format. Every offset and size in the file is
// checked against the bytes at hand before it is followed; the structures
// this system does not use (item id lists, extra data blocks) are checked
// for their bounds and skipped.

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/locale.h"
#include "platform/shell_link.h"
#include "platform/shell_link_format.h"
#include "platform/text.h"

namespace platform {

namespace {

namespace format = shell_link_format;

// A failure to read, with its reason.
struct Malformed {
    const char* reason;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::size_t position() const { return position_; }
    std::size_t remaining() const { return bytes_.size() - position_; }

    std::uint16_t U16(const char* what) { return static_cast<std::uint16_t>(Little(2, what)); }
    std::uint32_t U32(const char* what) { return Little(4, what); }
    std::span<const std::byte> Take(std::size_t count, const char* what) {
        if (count > remaining()) throw Malformed{what};
        const auto piece = bytes_.subspan(position_, count);
        position_ += count;
        return piece;
    }

private:
    std::uint32_t Little(std::size_t count, const char* what) {
        const auto piece = Take(count, what);
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < count; ++i) value |= std::to_integer<std::uint32_t>(piece[i]) << (8 * i);
        return value;
    }

    std::span<const std::byte> bytes_;
    std::size_t position_ = 0;
};

std::uint32_t U32At(std::span<const std::byte> bytes, std::size_t offset, const char* what) {
    if (offset > bytes.size() || bytes.size() - offset < 4) throw Malformed{what};
    ByteReader reader(bytes.subspan(offset, 4));
    return reader.U32(what);
}

std::wstring AnsiText(std::span<const std::byte> bytes) {
    if (bytes.empty()) return {};
    const auto* source = reinterpret_cast<const char*>(bytes.data());
    const auto count = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(CP_ACP, 0, source, count, nullptr, 0);
    if (needed <= 0) throw Malformed{"8-bit text not of the system's code page"};
    std::wstring text(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_ACP, 0, source, count, text.data(), needed);
    return text;
}

// A zero-terminated 8-bit string at offset within block.
std::wstring AnsiStringAt(std::span<const std::byte> block, std::size_t offset, const char* what) {
    if (offset >= block.size()) throw Malformed{what};
    const auto rest = block.subspan(offset);
    const void* end = std::memchr(rest.data(), 0, rest.size());
    if (end == nullptr) throw Malformed{what};
    return AnsiText(rest.first(static_cast<std::size_t>(static_cast<const std::byte*>(end) - rest.data())));
}

// A zero-terminated UTF-16 string at offset within block.
std::wstring UnicodeStringAt(std::span<const std::byte> block, std::size_t offset, const char* what) {
    if (offset >= block.size()) throw Malformed{what};
    const auto rest = block.subspan(offset);
    for (std::size_t i = 0; i + 1 < rest.size(); i += 2) {
        if (rest[i] == std::byte{0} && rest[i + 1] == std::byte{0}) return Utf16LeBytesToWide(rest.first(i));
    }
    throw Malformed{what};
}

void SkipIdList(ByteReader& in) {
    const std::uint16_t size = in.U16("item id list size past the end");
    ByteReader items(in.Take(size, "item id list past the end"));
    for (;;) {
        const std::uint16_t itemSize = items.U16("item id list without its terminator");
        if (itemSize == 0) break;
        if (itemSize < 2) throw Malformed{"item id shorter than its size field"};
        items.Take(itemSize - 2u, "item id past the end of its list");
    }
    if (items.remaining() != 0) throw Malformed{"bytes after the item id list's terminator"};
}

// The local base path: its Unicode form when the header has room for it
// and names one, else the 8-bit form.
std::wstring LocalBasePath(std::span<const std::byte> info, DWORD headerSize) {
    const DWORD volumeOffset = U32At(info, 12, "link information header too short");
    const DWORD volumeSize = U32At(info, volumeOffset, "volume id outside the link information");
    if (volumeSize <= format::kVolumeIdHeaderSize || volumeSize > info.size() - volumeOffset) {
        throw Malformed{"volume id of a wrong size"};
    }
    if (headerSize >= format::kLinkInfoHeaderSizeUnicode) {
        const DWORD wideOffset = U32At(info, 28, "link information header too short");
        if (wideOffset != 0) return UnicodeStringAt(info, wideOffset, "Unicode local base path not terminated");
    }
    const DWORD pathOffset = U32At(info, 16, "link information header too short");
    return AnsiStringAt(info, pathOffset, "local base path not terminated");
}

// "\\server\share" of a link to a network location.
std::wstring NetworkName(std::span<const std::byte> info) {
    const DWORD offset = U32At(info, 20, "link information header too short");
    const DWORD size = U32At(info, offset, "network location outside the link information");
    if (size < format::kNetworkLinkMinimumSize || size > info.size() - offset) {
        throw Malformed{"network location of a wrong size"};
    }
    const auto block = info.subspan(offset, size);
    const DWORD nameOffset = U32At(block, 8, "network location too short");
    if (nameOffset > format::kNetworkLinkMinimumSize) {
        const DWORD wideOffset = U32At(block, 20, "network location too short");
        return UnicodeStringAt(block, wideOffset, "Unicode network name not terminated");
    }
    return AnsiStringAt(block, nameOffset, "network name not terminated");
}

std::wstring PathSuffix(std::span<const std::byte> info, DWORD headerSize) {
    if (headerSize >= format::kLinkInfoHeaderSizeUnicode) {
        const DWORD wideOffset = U32At(info, 32, "link information header too short");
        if (wideOffset != 0) return UnicodeStringAt(info, wideOffset, "Unicode path suffix not terminated");
    }
    const DWORD offset = U32At(info, 24, "link information header too short");
    return AnsiStringAt(info, offset, "path suffix not terminated");
}

// The link information block, its size checked against the bytes left.
std::span<const std::byte> LinkInfoBlock(ByteReader& in, std::span<const std::byte> bytes) {
    const std::size_t start = in.position();
    const std::uint32_t size = in.U32("link information size past the end");
    if (size < format::kLinkInfoHeaderSize) throw Malformed{"link information shorter than its header"};
    in.Take(size - 4, "link information past the end");
    return bytes.subspan(start, size);
}

std::wstring TargetOf(std::span<const std::byte> info) {
    const DWORD headerSize = U32At(info, 4, "link information header too short");
    const bool headerKnown = headerSize == format::kLinkInfoHeaderSize ||
                             (headerSize >= format::kLinkInfoHeaderSizeUnicode && headerSize <= info.size());
    if (!headerKnown) throw Malformed{"link information header of a wrong size"};
    const DWORD flags = U32At(info, 8, "link information header too short");
    std::wstring base;
    if ((flags & format::kVolumeIdAndLocalBasePath) != 0) {
        base = LocalBasePath(info, headerSize);
    } else if ((flags & format::kCommonNetworkRelativeLinkAndPathSuffix) != 0) {
        base = NetworkName(info);
    } else {
        return {};
    }
    std::wstring suffix = PathSuffix(info, headerSize);
    if (!suffix.empty() && (flags & format::kVolumeIdAndLocalBasePath) == 0) base += L'\\';
    return base + suffix;
}

std::wstring StringData(ByteReader& in, bool unicode) {
    const std::uint16_t count = in.U16("string data size past the end");
    const auto bytes = in.Take(unicode ? count * std::size_t{2} : count, "string data past the end");
    return unicode ? Utf16LeBytesToWide(bytes) : AnsiText(bytes);
}

void SkipExtraData(ByteReader& in) {
    for (;;) {
        const std::uint32_t size = in.U32("no terminal block");
        if (size < format::kTerminalBlockLimit) return;
        in.Take(size - 4, "extra data block past the end");
    }
}

ShellLinkData Read(std::span<const std::byte> bytes) {
    ByteReader in(bytes);
    if (in.U32("shorter than a link header") != format::kHeaderSize) throw Malformed{"header size is not 76"};
    const auto classId = in.Take(format::kLinkClassId.size(), "shorter than a link header");
    if (!std::equal(classId.begin(), classId.end(), format::kLinkClassId.begin())) {
        throw Malformed{"not the shell link class"};
    }
    in.Take(format::kHeaderSize - format::kClassIdOffset - format::kLinkClassId.size(), "shorter than a link header");
    const auto header = bytes.first(format::kHeaderSize);
    const DWORD flags = U32At(header, format::kFlagsOffset, "shorter than a link header");

    ShellLinkData data;
    data.targetAttributes = U32At(header, format::kAttributesOffset, "shorter than a link header");
    data.showCommand = U32At(header, format::kShowCommandOffset, "shorter than a link header");
    if ((flags & format::kHasLinkTargetIdList) != 0) SkipIdList(in);
    if ((flags & format::kHasLinkInfo) != 0) {
        data.target = TargetOf(LinkInfoBlock(in, bytes));
    }
    const bool unicode = (flags & format::kIsUnicode) != 0;
    const std::pair<DWORD, std::wstring*> strings[] = {
        {format::kHasName, &data.description},         {format::kHasRelativePath, &data.relativePath},
        {format::kHasWorkingDir, &data.workingDirectory}, {format::kHasArguments, &data.arguments},
        {format::kHasIconLocation, &data.iconLocation},
    };
    for (const auto& [flag, text] : strings) {
        if ((flags & flag) != 0) *text = StringData(in, unicode);
    }
    SkipExtraData(in);
    return data;
}

}  // namespace

std::optional<ShellLinkData> ReadShellLink(std::span<const std::byte> bytes, std::string* reason) {
    try {
        return Read(bytes);
    } catch (const Malformed& malformed) {
        if (reason != nullptr) *reason = malformed.reason;
        return std::nullopt;
    }
}

}  // namespace platform
