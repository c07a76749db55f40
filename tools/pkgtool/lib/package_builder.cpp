#include "tools/pkgtool/lib/package_builder.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <span>
#include <system_error>
#include <vector>

#include "tools/pkgtool/lib/bzip2_compressor.h"
#include "tools/pkgtool/lib/manifest.h"
#include "package/directory.h"
#include "tools/pkgtool/lib/package_writer.h"

namespace pkgwriter {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kReadChunk = 256 * 1024;

using ChunkHandler = std::function<bool(std::span<const std::byte>)>;

struct Checksum {
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;

    void Add(std::span<const std::byte> bytes) {
        size += bytes.size();
        crc32 = Crc32(bytes, crc32);
    }
    bool operator==(const Checksum&) const = default;
};

struct Source {
    fs::path file;
    package::DirectoryRecord record;
};

bool Fail(std::string* error, std::string message) {
    if (error != nullptr) *error = std::move(message);
    return false;
}

// Hands the file's bytes to the handler chunk by chunk; false when the file
// cannot be read or the handler refuses a chunk.
bool ReadInChunks(const fs::path& file, const ChunkHandler& handler, std::string* error) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return Fail(error, file.string() + ": no such file");
    std::ifstream in(file, std::ios::binary);
    if (!in) return Fail(error, file.string() + ": cannot open");
    std::vector<char> buffer(kReadChunk);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<std::size_t>(in.gcount());
        if (got > 0 && !handler(std::span<const std::byte>(reinterpret_cast<const std::byte*>(buffer.data()), got))) {
            return false;
        }
    }
    if (in.bad()) return Fail(error, file.string() + ": read error");
    return true;
}

std::optional<std::string> ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    return text;
}

// First pass: every entry's record, with the size and CRC of its file.
std::optional<std::vector<Source>> MeasureSources(const fs::path& manifest, std::string* error) {
    const auto text = ReadText(manifest);
    if (!text) {
        Fail(error, manifest.string() + ": cannot read the manifest");
        return std::nullopt;
    }
    std::string why;
    const auto entries = ParseManifest(*text, &why);
    if (!entries) {
        Fail(error, manifest.string() + ": " + why);
        return std::nullopt;
    }
    const fs::path folder = manifest.parent_path();
    std::vector<Source> sources;
    for (const ManifestEntry& entry : *entries) {
        Source source{SourceFile(folder, entry.source), {}};
        Checksum sum;
        if (!ReadInChunks(source.file, [&sum](std::span<const std::byte> chunk) { sum.Add(chunk); return true; },
                          error)) {
            return std::nullopt;
        }
        source.record = package::DirectoryRecord{DirectorySource(entry.source), entry.destination, entry.kind, sum.size, sum.crc32};
        sources.push_back(std::move(source));
    }
    return sources;
}

// Second pass: the header and every file through one compressor. A file
// whose bytes differ from the first pass would make a package that lies, so
// it fails the build.
bool WriteCompressed(const std::vector<Source>& sources, const fs::path& output, std::string* error) {
    std::vector<package::DirectoryRecord> records;
    for (const Source& source : sources) records.push_back(source.record);
    std::string why;
    const auto header = package::WriteDirectory(records, &why);
    if (!header) return Fail(error, why);

    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    if (!out) return Fail(error, output.string() + ": cannot create");
    Bzip2Compressor compressor([&out](std::span<const std::byte> chunk) {
        out.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
        return static_cast<bool>(out);
    });
    if (!compressor.Write(*header)) return Fail(error, output.string() + ": " + compressor.error());
    for (const Source& source : sources) {
        Checksum sum;
        const bool read = ReadInChunks(
            source.file,
            [&](std::span<const std::byte> chunk) {
                sum.Add(chunk);
                return compressor.Write(chunk);
            },
            error);
        if (!compressor.error().empty()) return Fail(error, output.string() + ": " + compressor.error());
        if (!read) return false;
        if (sum != Checksum{source.record.size, source.record.crc32}) {
            return Fail(error, source.file.string() + ": changed while the package was being built");
        }
    }
    if (!compressor.Finish()) return Fail(error, output.string() + ": " + compressor.error());
    out.close();
    if (!out) return Fail(error, output.string() + ": write error");
    return true;
}

}  // namespace

bool BuildPackageFile(const fs::path& manifest, const fs::path& output, std::string* error) {
    const auto sources = MeasureSources(manifest, error);
    if (!sources) return false;
    fs::path partial = output;
    partial += ".partial";
    std::error_code ec;
    if (!WriteCompressed(*sources, partial, error)) {
        fs::remove(partial, ec);
        return false;
    }
    fs::rename(partial, output, ec);
    if (ec) {
        const std::string why = ec.message();
        fs::remove(partial, ec);
        return Fail(error, output.string() + ": cannot replace (" + why + ")");
    }
    return true;
}

}  // namespace pkgwriter
