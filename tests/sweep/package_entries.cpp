#include "tests/sweep/package_entries.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/support/run_program.h"

namespace sweep {

namespace {

constexpr std::uint64_t kChunk = 4096;

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    for (std::string field; std::getline(in, field, '\t');) fields.push_back(field);
    return fields;
}

std::filesystem::path HostRelative(std::string windowsRelative) {
    for (char& c : windowsRelative) {
        if (c == '\\') c = '/';
    }
    return windowsRelative;
}

}  // namespace

std::string PackageEntry::fileName() const {
    const std::size_t slash = source.find_last_of('\\');
    return slash == std::string::npos ? source : source.substr(slash + 1);
}

std::vector<PackageEntry> ReadManifest(const std::filesystem::path& manifest) {
    std::ifstream in(manifest);
    if (!in) throw std::runtime_error("cannot read " + manifest.string());
    std::vector<PackageEntry> entries;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.front() == '#') continue;
        const std::vector<std::string> fields = Fields(line);
        if (fields.size() != 3) throw std::runtime_error("manifest line: " + line);
        PackageEntry entry{fields[0], fields[1], fields[2], 0};
        entry.size = std::filesystem::file_size(manifest.parent_path() / HostRelative(entry.source));
        entries.push_back(entry);
    }
    return entries;
}

std::uint64_t ListedDataOffset(const std::filesystem::path& pkgtool, const std::filesystem::path& package) {
    const testing_support::ProgramResult listed = testing_support::RunProgram(pkgtool, {"list", package.string()});
    const std::string key = "dataOffset ";
    if (listed.exitCode != 0 || !listed.out.starts_with(key)) {
        throw std::runtime_error("pkgtool list: " + listed.out + listed.err);
    }
    return std::stoull(listed.out.substr(key.size()));
}

EntryCalls CallsOn(std::uint64_t streamOffset, std::uint64_t size) {
    EntryCalls calls;
    if (size > 0) calls.writes = static_cast<unsigned>((streamOffset + size - 1) / kChunk - streamOffset / kChunk + 1);
    calls.reads = static_cast<unsigned>((size + kChunk - 1) / kChunk + 1);
    return calls;
}

}  // namespace sweep
