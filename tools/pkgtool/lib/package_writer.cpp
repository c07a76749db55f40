// Packages held in memory: the small ones that tests build, including ones
// that lie on purpose (a test edits the records before writing the stream).

#include "tools/pkgtool/lib/package_writer.h"

#include "tools/pkgtool/lib/bzip2_compressor.h"
#include "package/directory.h"

namespace pkgwriter {

namespace {

package::DirectoryRecord RecordOf(const EntryData& entry) {
    return package::DirectoryRecord{entry.source, entry.destination, entry.kind, entry.data.size(), Crc32(entry.data)};
}

}  // namespace

// Empty only when the directory could not be laid out at all (a header of
// 4 GiB or more), which no in-memory package reaches.
std::vector<std::byte> BuildHeader(const std::vector<EntryData>& entries) {
    std::vector<package::DirectoryRecord> records;
    records.reserve(entries.size());
    for (const EntryData& entry : entries) records.push_back(RecordOf(entry));
    auto header = package::WriteDirectory(records);
    return header ? std::move(*header) : std::vector<std::byte>();
}

std::vector<std::byte> BuildStream(const std::vector<EntryData>& entries) {
    std::vector<std::byte> stream = BuildHeader(entries);
    for (const EntryData& entry : entries) stream.insert(stream.end(), entry.data.begin(), entry.data.end());
    return stream;
}

// Empty only if the compressor cannot start (out of memory).
std::vector<std::byte> Compress(std::span<const std::byte> bytes) {
    std::vector<std::byte> compressed;
    Bzip2Compressor compressor([&compressed](std::span<const std::byte> chunk) {
        compressed.insert(compressed.end(), chunk.begin(), chunk.end());
        return true;
    });
    if (!compressor.Write(bytes) || !compressor.Finish()) return {};
    return compressed;
}

}  // namespace pkgwriter
