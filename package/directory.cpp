#include "package/directory.h"

#include <limits>
#include <system_error>

#include "package/compress_error.h"
#include "platform/text.h"

namespace package {

namespace {

// Smallest record: two empty strings' lengths, kind, size and CRC.
constexpr std::uint64_t kMinimumRecordSize = 4 + 4 + 4 + 8 + 4;
constexpr std::uint64_t kDataOffsetLimit = std::uint64_t{1} << 32;

[[noreturn]] void RaiseMismatch() { throw std::system_error(make_error_code(compress_errc::unexpected_error)); }

// Little-endian reads that never pass the end of the header.
class HeaderReader {
public:
    explicit HeaderReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    std::uint32_t U32() { return static_cast<std::uint32_t>(Unsigned(4)); }
    std::uint64_t U64() { return Unsigned(8); }

    std::wstring Utf16(std::uint32_t units) {
        const std::span<const std::byte> text = Take(std::uint64_t{units} * 2);
        return platform::Utf16LeBytesToWide(text);
    }

    void Skip(std::size_t count) { Take(count); }
    bool AtEnd() const { return offset_ == bytes_.size(); }
    std::uint64_t Left() const { return bytes_.size() - offset_; }

private:
    std::span<const std::byte> Take(std::uint64_t count) {
        if (count > Left()) RaiseMismatch();
        const auto taken = bytes_.subspan(offset_, static_cast<std::size_t>(count));
        offset_ += static_cast<std::size_t>(count);
        return taken;
    }

    std::uint64_t Unsigned(std::size_t width) {
        const std::span<const std::byte> raw = Take(width);
        std::uint64_t value = 0;
        for (std::size_t i = width; i-- > 0;) value = (value << 8) | static_cast<std::uint64_t>(raw[i]);
        return value;
    }

    std::span<const std::byte> bytes_;
    std::size_t offset_ = 0;
};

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

void SetError(std::string* error, std::string message) {
    if (error != nullptr) *error = std::move(message);
}

DirectoryRecord ReadRecord(HeaderReader& reader) {
    DirectoryRecord record;
    record.source = reader.Utf16(reader.U32());
    record.destination = reader.Utf16(reader.U32());
    record.kind = reader.U32();
    record.size = reader.U64();
    record.crc32 = reader.U32();
    return record;
}

}  // namespace

std::uint64_t ReadDataOffset(std::span<const std::byte, kDataOffsetSize> bytes) {
    std::uint64_t value = 0;
    for (std::size_t i = kDataOffsetSize; i-- > 0;) value = (value << 8) | static_cast<std::uint64_t>(bytes[i]);
    if (value < kMinimumDataOffset || value >= kDataOffsetLimit) RaiseMismatch();
    return value;
}

std::vector<DirectoryRecord> ParseDirectory(std::span<const std::byte> header) {
    HeaderReader reader(header);
    reader.Skip(kDataOffsetSize);
    const std::uint32_t entryCount = reader.U32();
    // A count that cannot fit is refused before anything is sized by it.
    if (entryCount > reader.Left() / kMinimumRecordSize) RaiseMismatch();
    std::vector<DirectoryRecord> records;
    records.reserve(entryCount);
    for (std::uint32_t i = 0; i < entryCount; ++i) records.push_back(ReadRecord(reader));
    // dataOffset is the size of everything before the data: nothing may be left.
    if (!reader.AtEnd()) RaiseMismatch();
    return records;
}

std::optional<std::vector<std::byte>> WriteDirectory(const std::vector<DirectoryRecord>& records, std::string* error) {
    if (records.size() > std::numeric_limits<std::uint32_t>::max()) {
        SetError(error, "too many entries");
        return std::nullopt;
    }
    std::vector<std::byte> directory;
    for (const DirectoryRecord& record : records) {
        if (!AppendString(directory, record.source) || !AppendString(directory, record.destination)) {
            SetError(error, "a path is too long");
            return std::nullopt;
        }
        AppendLittleEndian(directory, record.kind);
        AppendLittleEndian(directory, record.size);
        AppendLittleEndian(directory, record.crc32);
    }
    const std::uint64_t dataOffset = kMinimumDataOffset + directory.size();
    if (dataOffset >= kDataOffsetLimit) {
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

}  // namespace package
