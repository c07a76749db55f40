#include "tools/pkgtool/lib/package_header.h"

#include <limits>

#include "platform/text.h"

namespace pkgwriter {

namespace {

void SetError(std::string* error, std::string message) {
    if (error != nullptr) *error = std::move(message);
}

template <class Integer>
void AppendLittleEndian(std::vector<std::byte>& out, Integer value) {
    for (std::size_t i = 0; i < sizeof(Integer); ++i) {
        out.push_back(static_cast<std::byte>((static_cast<std::uint64_t>(value) >> (8 * i)) & 0xFFu));
    }
}

// A length-prefixed UTF-16LE string; false when its length does not fit.
bool AppendString(std::vector<std::byte>& out, const std::wstring& text) {
    const std::vector<std::byte> units = platform::WideToUtf16LeBytes(text, false);
    const std::size_t count = units.size() / 2;
    if (count > std::numeric_limits<std::uint32_t>::max()) return false;
    AppendLittleEndian(out, static_cast<std::uint32_t>(count));
    out.insert(out.end(), units.begin(), units.end());
    return true;
}

// Reads little-endian fields off the front of a span, never past its end.
class Cursor {
public:
    explicit Cursor(std::span<const std::byte> bytes) : bytes_(bytes) {}

    template <class Integer>
    std::optional<Integer> Read() {
        if (bytes_.size() < sizeof(Integer)) return std::nullopt;
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < sizeof(Integer); ++i) {
            value |= static_cast<std::uint64_t>(bytes_[i]) << (8 * i);
        }
        bytes_ = bytes_.subspan(sizeof(Integer));
        return static_cast<Integer>(value);
    }

    std::optional<std::wstring> ReadString() {
        const auto count = Read<std::uint32_t>();
        if (!count || bytes_.size() / 2 < *count) return std::nullopt;
        const std::size_t length = static_cast<std::size_t>(*count) * 2;
        std::wstring text = platform::Utf16LeBytesToWide(bytes_.first(length));
        bytes_ = bytes_.subspan(length);
        return text;
    }

    std::size_t left() const { return bytes_.size(); }

private:
    std::span<const std::byte> bytes_;
};

std::optional<EntryRecord> ReadRecord(Cursor& cursor) {
    EntryRecord record;
    auto source = cursor.ReadString();
    if (!source) return std::nullopt;
    auto destination = cursor.ReadString();
    if (!destination) return std::nullopt;
    const auto kind = cursor.Read<std::uint32_t>();
    const auto size = kind ? cursor.Read<std::uint64_t>() : std::nullopt;
    const auto crc = size ? cursor.Read<std::uint32_t>() : std::nullopt;
    if (!crc) return std::nullopt;
    record.source = std::move(*source);
    record.destination = std::move(*destination);
    record.kind = *kind;
    record.size = *size;
    record.crc32 = *crc;
    return record;
}

}  // namespace

std::optional<std::vector<std::byte>> BuildHeaderBytes(const std::vector<EntryRecord>& records, std::string* error) {
    if (records.size() > std::numeric_limits<std::uint32_t>::max()) {
        SetError(error, "too many entries");
        return std::nullopt;
    }
    std::vector<std::byte> directory;
    for (const EntryRecord& record : records) {
        if (!AppendString(directory, record.source) || !AppendString(directory, record.destination)) {
            SetError(error, "a path is too long");
            return std::nullopt;
        }
        AppendLittleEndian(directory, record.kind);
        AppendLittleEndian(directory, record.size);
        AppendLittleEndian(directory, record.crc32);
    }
    const std::uint64_t dataOffset = kFixedHeaderSize + directory.size();
    if (dataOffset > std::numeric_limits<std::uint32_t>::max()) {
        SetError(error, "the directory is too large");
        return std::nullopt;
    }
    std::vector<std::byte> header;
    header.reserve(static_cast<std::size_t>(dataOffset));
    AppendLittleEndian(header, dataOffset);
    AppendLittleEndian(header, static_cast<std::uint32_t>(records.size()));
    header.insert(header.end(), directory.begin(), directory.end());
    return header;
}

std::optional<PackageHeader> ParseHeader(std::span<const std::byte> header, std::string* error) {
    Cursor cursor(header);
    PackageHeader result;
    const auto dataOffset = cursor.Read<std::uint64_t>();
    const auto entryCount = dataOffset ? cursor.Read<std::uint32_t>() : std::nullopt;
    if (!entryCount) {
        SetError(error, "the header is shorter than its fixed fields");
        return std::nullopt;
    }
    if (*dataOffset != header.size()) {
        SetError(error, "dataOffset " + std::to_string(*dataOffset) + " does not match the header's " +
                            std::to_string(header.size()) + " bytes");
        return std::nullopt;
    }
    result.dataOffset = *dataOffset;
    for (std::uint32_t i = 0; i < *entryCount; ++i) {
        auto record = ReadRecord(cursor);
        if (!record) {
            SetError(error, "directory record " + std::to_string(i + 1) + " runs past dataOffset");
            return std::nullopt;
        }
        result.entries.push_back(std::move(*record));
    }
    if (cursor.left() != 0) {
        SetError(error, std::to_string(cursor.left()) + " bytes between the directory and dataOffset");
        return std::nullopt;
    }
    return result;
}

}  // namespace pkgwriter
