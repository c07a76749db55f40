// The .res parser on arbitrary bytes: it must stay inside them, and what it
// reads from a well-formed file must survive being written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "platform/res_file.h"
#include "tools/resstamp/lib/res_writer.h"

namespace {

bool Inside(std::span<const std::byte> part, std::span<const std::byte> whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> input(reinterpret_cast<const std::byte*>(data), size);
    const platform::ResFile file = platform::ParseResFile(input);
    for (const auto& entry : file.entries) {
        if (!Inside(entry.data, input)) std::abort();
    }
    if (!file.complete) return 0;

    std::vector<resbuilder::ResEntry> entries;
    for (const auto& entry : file.entries) {
        entries.push_back({entry.type, entry.name, entry.language, {entry.data.begin(), entry.data.end()}});
    }
    const auto again = resbuilder::ReadRes(resbuilder::WriteRes(entries));
    if (again.size() != entries.size()) std::abort();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (!(again[i].type == entries[i].type) || !(again[i].name == entries[i].name) ||
            again[i].language != entries[i].language || again[i].data != entries[i].data) {
            std::abort();
        }
    }
    return 0;
}
