// The progress bar's position for a point of the extraction.
#pragma once

#include <cstdint>

namespace engine {

// position / total as a whole percentage, halves rounded up; 99 while bytes
// are still to come, so that 100 means done. 100 when total is 0.
int ProgressPercent(std::uint64_t position, std::uint64_t total);

}  // namespace engine
