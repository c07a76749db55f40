#include "tools/pkgtool/lib/package_header.h"

#include <limits>
#include <system_error>

#include "package/directory.h"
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
    // The installer's own reader decides what a header is, so that the tool
    // lists exactly what an installation would take.
    if (header.size() < kFixedHeaderSize) {
        SetError(error, "the header is shorter than its fixed fields");
        return std::nullopt;
    }
    try {
        PackageHeader result;
        result.dataOffset = package::ReadDataOffset(header.first<package::kDataOffsetSize>());
        if (result.dataOffset != header.size()) {
            SetError(error, "dataOffset " + std::to_string(result.dataOffset) + " does not match the header's " +
                                std::to_string(header.size()) + " bytes");
            return std::nullopt;
        }
        for (package::DirectoryRecord& record : package::ParseDirectory(header)) {
            result.entries.push_back({std::move(record.source), std::move(record.destination), record.kind,
                                      record.size, record.crc32});
        }
        return result;
    } catch (const std::system_error&) {
        SetError(error, "the directory does not fit its dataOffset");
        return std::nullopt;
    }
}

}  // namespace pkgwriter
