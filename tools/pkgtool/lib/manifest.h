// The package manifest: UTF-8 text, one entry per line,
//
//   KIND <TAB> DESTINATION <TAB> SOURCE
//
// KIND is a kind name (ProgramFile, MainProgram, Uninstaller, UserDataFile,
// SampleFile, TemporaryFile) or a decimal number; DESTINATION the folder,
// usually starting with a folder macro ("<InstallPath>\Lang"); SOURCE the
// file, relative to the manifest's folder ("\" and "/" alike). Blank lines
// and lines starting with "#" are skipped. A destination with a "." or ".."
// element (platform::HasDotElement) is malformed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pkgwriter {

struct ManifestEntry {
    std::uint32_t kind = 0;
    std::wstring destination;  // as written
    std::string source;        // as written (UTF-8)
    std::size_t line = 0;      // 1-based, for messages
};

// nullopt with "line N: ..." in *error for the first malformed line.
std::optional<std::vector<ManifestEntry>> ParseManifest(std::string_view text, std::string* error = nullptr);

// A kind by name or decimal number.
std::optional<std::uint32_t> ParseKind(std::string_view text);

// The source as the directory records it: the path as written, with "\"
// separators. It does not depend on where the manifest lies, so the same
// manifest gives the same package anywhere.
std::wstring DirectorySource(std::string_view source);

// The host file a source names: relative sources are below the manifest's
// folder.
std::filesystem::path SourceFile(const std::filesystem::path& manifestFolder, std::string_view source);

}  // namespace pkgwriter
