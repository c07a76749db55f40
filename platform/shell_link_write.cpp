// Writing the Shell Link binary format: only the parts a link to a local
// program needs, laid out the way the shell itself lays them out.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "platform/shell_link.h"
#include "platform/shell_link_format.h"
#include "platform/text.h"

namespace platform {

namespace {

namespace format = shell_link_format;

class ByteWriter {
public:
    void U16(std::uint16_t value) { Little(value, 2); }
    void U32(std::uint32_t value) { Little(value, 4); }
    void Zeros(std::size_t count) { bytes_.insert(bytes_.end(), count, std::byte{0}); }
    void Bytes(std::span<const std::byte> more) { bytes_.insert(bytes_.end(), more.begin(), more.end()); }
    std::size_t size() const { return bytes_.size(); }
    std::vector<std::byte> take() { return std::move(bytes_); }

private:
    void Little(std::uint32_t value, int count) {
        for (int i = 0; i < count; ++i) bytes_.push_back(static_cast<std::byte>((value >> (8 * i)) & 0xFF));
    }
    std::vector<std::byte> bytes_;
};

bool IsPlainAscii(std::wstring_view text) {
    return std::all_of(text.begin(), text.end(), [](wchar_t c) { return c > 0 && c < 0x80; });
}

// The 8-bit form of a path: plain ASCII as it is, anything else as '?'. A
// reader takes the Unicode form written beside it in that case.
std::vector<std::byte> AsciiTerminated(std::wstring_view text) {
    std::vector<std::byte> bytes;
    for (const wchar_t c : text) bytes.push_back(static_cast<std::byte>(c > 0 && c < 0x80 ? c : L'?'));
    bytes.push_back(std::byte{0});
    return bytes;
}

// A drive of fixed type, no serial number and an empty label: enough for the
// shell to resolve a local path.
std::vector<std::byte> VolumeId() {
    ByteWriter volume;
    volume.U32(format::kVolumeIdHeaderSize + 1);
    volume.U32(format::kDriveFixed);
    volume.U32(0);
    volume.U32(format::kVolumeIdHeaderSize);  // the label follows at once
    volume.Zeros(1);
    return volume.take();
}

// The whole target as the local base path, with an empty common path
// suffix.
std::vector<std::byte> LinkInfo(std::wstring_view target) {
    const bool unicode = !IsPlainAscii(target);
    const DWORD headerSize = unicode ? format::kLinkInfoHeaderSizeUnicode : format::kLinkInfoHeaderSize;
    const std::vector<std::byte> volume = VolumeId();
    const std::vector<std::byte> ansiPath = AsciiTerminated(target);
    const std::vector<std::byte> widePath = unicode ? WideToUtf16LeBytes(target, true) : std::vector<std::byte>{};

    const auto volumeOffset = static_cast<DWORD>(headerSize);
    const auto pathOffset = static_cast<DWORD>(volumeOffset + volume.size());
    const auto suffixOffset = static_cast<DWORD>(pathOffset + ansiPath.size());
    const DWORD widePathOffset = suffixOffset + 1;
    const auto wideSuffixOffset = static_cast<DWORD>(widePathOffset + widePath.size());
    const DWORD total = unicode ? wideSuffixOffset + 2 : suffixOffset + 1;

    ByteWriter info;
    info.U32(total);
    info.U32(headerSize);
    info.U32(format::kVolumeIdAndLocalBasePath);
    info.U32(volumeOffset);
    info.U32(pathOffset);
    info.U32(0);  // no network location
    info.U32(suffixOffset);
    if (unicode) {
        info.U32(widePathOffset);
        info.U32(wideSuffixOffset);
    }
    info.Bytes(volume);
    info.Bytes(ansiPath);
    info.Zeros(1);  // the empty suffix
    if (unicode) {
        info.Bytes(widePath);
        info.Zeros(2);
    }
    return info.take();
}

struct StringField {
    DWORD flag;
    const std::wstring ShellLinkData::*member;
};

// In the order the format stores them.
constexpr StringField kStringFields[] = {
    {format::kHasName, &ShellLinkData::description},
    {format::kHasRelativePath, &ShellLinkData::relativePath},
    {format::kHasWorkingDir, &ShellLinkData::workingDirectory},
    {format::kHasArguments, &ShellLinkData::arguments},
    {format::kHasIconLocation, &ShellLinkData::iconLocation},
};

void Header(ByteWriter& out, DWORD flags, const ShellLinkData& data) {
    out.U32(format::kHeaderSize);
    out.Bytes(format::kLinkClassId);
    out.U32(flags);
    out.U32(data.targetAttributes);
    out.Zeros(3 * 8);  // creation, access and write times: unknown
    out.U32(0);        // target size
    out.U32(0);        // icon index
    out.U32(data.showCommand);
    out.U16(0);        // no hot key
    out.Zeros(2 + 4 + 4);
}

}  // namespace

std::optional<std::vector<std::byte>> WriteShellLink(const ShellLinkData& data) {
    DWORD flags = format::kIsUnicode;
    if (!data.target.empty()) flags |= format::kHasLinkInfo;
    std::vector<std::vector<std::byte>> strings;
    for (const StringField& field : kStringFields) {
        const std::wstring& text = data.*field.member;
        if (text.empty()) continue;
        std::vector<std::byte> units = WideToUtf16LeBytes(text, false);
        if (units.size() / 2 > std::numeric_limits<std::uint16_t>::max()) return std::nullopt;
        flags |= field.flag;
        strings.push_back(std::move(units));
    }

    ByteWriter out;
    Header(out, flags, data);
    if (!data.target.empty()) out.Bytes(LinkInfo(data.target));
    for (const auto& units : strings) {
        out.U16(static_cast<std::uint16_t>(units.size() / 2));
        out.Bytes(units);
    }
    out.U32(0);  // terminal block
    return out.take();
}

}  // namespace platform
