#include "engine/progress.h"

namespace engine {

int ProgressPercent(std::uint64_t position, std::uint64_t total) {
    if (total == 0 || position >= total) return 100;
    // Sizes can reach 2^64, where position * 100 would overflow; a long
    // double carries every 64-bit integer exactly.
    const long double exact = static_cast<long double>(position) * 100.0L / static_cast<long double>(total);
    const int rounded = static_cast<int>(exact + 0.5L);
    return rounded >= 100 ? 99 : rounded;
}

}  // namespace engine
