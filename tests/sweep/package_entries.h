// The package the installer carries, as the sweep needs it: its entries in
// package order (from the manifest the build packed) and how many layer
// calls the extraction makes on each, so that a fault can be aimed at one
// call of one file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace sweep {

struct PackageEntry {
    std::string kind;          // the manifest's kind name: MainProgram, UserDataFile, TemporaryFile...
    std::string destination;   // folder with its macro: <InstallPath>\Lang
    std::string source;        // files\Lang\Carpentix_de.dll
    std::uint64_t size = 0;

    std::string fileName() const;  // the name the file gets: Carpentix_de.dll
};

// The manifest's entries, sizes taken from the files beside it.
std::vector<PackageEntry> ReadManifest(const std::filesystem::path& manifest);

// The decompressed package's dataOffset, as the package tool lists it.
std::uint64_t ListedDataOffset(const std::filesystem::path& pkgtool, const std::filesystem::path& package);

// The extraction writes the decompressed stream in its 4096-byte chunks, so
// a file takes one write per chunk it touches; the read-back reads
// 4096-byte blocks and then once more to find the end.
struct EntryCalls {
    unsigned writes = 0;
    unsigned reads = 0;
};
EntryCalls CallsOn(std::uint64_t streamOffset, std::uint64_t size);

}  // namespace sweep
