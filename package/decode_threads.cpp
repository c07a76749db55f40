#include "package/decode_threads.h"

#include <cstdlib>
#include <thread>

namespace package {

namespace {

// Far more than any processor has; a larger number is a mistake.
constexpr unsigned kMostThreads = 1024;

}  // namespace

std::optional<unsigned> ParseThreadCount(const char* text) {
    if (text == nullptr || *text == '\0') return std::nullopt;
    unsigned value = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(*c - '0');
        if (value > kMostThreads) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return value;
}

unsigned DecodeThreads() {
    if (const auto chosen = ParseThreadCount(std::getenv("CARPENTIX_DECODE_THREADS"))) return *chosen;
    const unsigned processors = std::thread::hardware_concurrency();
    return processors == 0 ? 1 : processors;
}

}  // namespace package
