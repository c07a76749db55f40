// How a program carries its resources on this machine: the bytes of its .res
// file are appended to the program file, followed by a 16-byte trailer:
//
//   [program bytes][.res bytes][.res length: 8 bytes LE][magic "CPXRES\0\1"]
//
// Loaders ignore bytes after the program image, so the program runs as
// before. Any file can carry a trailer (tests stamp plain files).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

namespace platform::posix {

inline constexpr std::size_t kTrailerSize = 16;
inline constexpr char kTrailerMagic[8] = {'C', 'P', 'X', 'R', 'E', 'S', '\0', '\1'};

// Where the .res lies in a file of fileSize bytes whose last 16 bytes are
// trailer; nullopt when there is no valid trailer.
struct ResLocation {
    std::uint64_t offset = 0;
    std::uint64_t length = 0;
};
std::optional<ResLocation> FindResInTrailer(std::span<const std::byte> trailer, std::uint64_t fileSize);

// Replaces the resources a file carries (removing an existing trailer
// first). False on an I/O error.
bool AttachResources(const std::filesystem::path& file, std::span<const std::byte> res);
// Removes the resources a file carries; true when it had none.
bool StripResources(const std::filesystem::path& file);

}  // namespace platform::posix
