// The shape of the shipped package: 74 entries of every kind, in the same
// folders, with the same mix of program, text and already compressed data,
// scaled to any expanded size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bench/content.h"

namespace bench {

// The expanded size of the shipped package (header and file data).
inline constexpr std::uint64_t kShippedStreamSize = 43'710'064;

struct PlannedFile {
    std::uint32_t kind = 0;    // the package entry kind, 0 to 5
    std::string destination;   // folder, starting with a macro
    std::string source;        // relative to the manifest's folder, "/" separated
    ContentKind content = ContentKind::Random;
    std::uint64_t size = 0;
};

struct PackagePlan {
    std::vector<PlannedFile> files;
    std::uint64_t dataOffset = 0;  // size of the header part of the stream
    std::uint64_t streamSize = 0;  // dataOffset plus every file's size
};

// The header size the package tool writes for these files (UTF-16 strings,
// fixed-size fields).
std::uint64_t HeaderSize(const std::vector<PlannedFile>& files);

// The files of the shipped shape, their sizes scaled so that the expanded
// stream is streamSize bytes exactly. False when streamSize is below the
// header size (nothing would be left for data).
bool PlanPackage(std::uint64_t streamSize, PackagePlan& plan);

}  // namespace bench
