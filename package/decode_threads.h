// How many threads the verification of the package may decode on.
#pragma once

#include <optional>

namespace package {

// The number in CARPENTIX_DECODE_THREADS when it is one of 1 or more, else
// the processor count (at least 1).
unsigned DecodeThreads();

// A thread count written as a decimal number of 1 or more; empty for
// anything else (absent, empty, zero, signs, other characters, too large).
std::optional<unsigned> ParseThreadCount(const char* text);

}  // namespace package
