// Packages built for the reader's tests, and a fixture that runs an
// extraction on a fresh machine and keeps what the callback saw.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "package/package_reader.h"
#include "tests/support/bytes.h"
#include "tests/support/machine_fixture.h"
#include "tools/pkgtool/lib/package_writer.h"

namespace package_testing {

using Bytes = std::vector<std::byte>;

inline constexpr const wchar_t* kInstall = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
inline constexpr const wchar_t* kTemporary = L"C:\\Temp\\Work";

using testing_support::BytesOf;

inline std::string TextOf(const Bytes& bytes) {
    std::string text;
    for (const std::byte b : bytes) text.push_back(static_cast<char>(b));
    return text;
}

// Bytes that bzip2 cannot squeeze much, so that the compressed stream spans
// many 4096-byte chunks.
inline Bytes Noise(std::size_t size, std::uint32_t seed) {
    Bytes bytes(size);
    std::uint32_t state = seed * 2654435761u + 1u;
    for (std::byte& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<std::byte>(state >> 24);
    }
    return bytes;
}

inline pkgwriter::EntryData Entry(std::wstring source, std::wstring destination, Bytes data,
                                  std::uint32_t kind = package::ProgramFile) {
    return pkgwriter::EntryData{std::move(source), std::move(destination), kind, std::move(data)};
}

inline Bytes Compressed(const Bytes& decompressed) { return pkgwriter::Compress(decompressed); }
inline Bytes Package(const std::vector<pkgwriter::EntryData>& entries) {
    return Compressed(pkgwriter::BuildStream(entries));
}

// A directory followed by data of our own choosing (a directory that lies).
inline Bytes Concat(Bytes first, const Bytes& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

inline void PutLittleEndian(Bytes& bytes, std::size_t offset, std::uint64_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) bytes.at(offset + i) = static_cast<std::byte>(value >> (8 * i));
}

inline std::istringstream StreamOf(const Bytes& bytes) {
    return std::istringstream(TextOf(bytes), std::ios::in | std::ios::binary);
}

// Notification tags, in their contract order.
enum Tag : std::size_t { kStart, kFinish, kFileBegin, kFileEnd, kProgress, kError };

// One notification as the callback saw it.
struct Event {
    std::size_t tag = 0;
    std::wstring path;         // file_begin, file_end: the entry's target; error: the path sent
    std::uint64_t first = 0;   // progress: position; finish: compressed bytes
    std::uint64_t second = 0;  // progress, finish: total
    std::error_code code;      // error
};

class ExtractTest : public testing_support::MachineTest {
protected:
    using Answer = std::function<package::notification::result(const Event&)>;

    // Runs ExtractAll over the compressed bytes into kInstall (no sample
    // folder, kTemporary as temporary folder).
    bool Extract(const Bytes& compressed, package::Callback callback = {}) {
        return ExtractInto(compressed, {kInstall, L"", kTemporary}, std::move(callback));
    }

    // The same with folders of the test's choosing.
    bool ExtractInto(const Bytes& compressed, const package::Destinations& folders,
                     package::Callback callback = {}) {
        std::istringstream stream = StreamOf(compressed);
        package::ExtractOptions options;
        options.wait = [this](std::chrono::milliseconds wait) { waits.push_back(wait); };
        if (!callback) callback = [this](const package::notification& note) { return Record(note); };
        return package::ExtractAll(stream, folders, callback, options);
    }

    // Keeps the notification and gives the test's answer to it.
    package::notification::result Record(const package::notification& note) {
        Event event;
        event.tag = note.tag();
        if (const auto* begin = note.get<package::notification::file_begin>()) event.path = begin->entry.targetPath;
        if (const auto* end = note.get<package::notification::file_end>()) event.path = end->entry.targetPath;
        if (const auto* progress = note.get<package::notification::progress>()) {
            event.first = progress->position;
            event.second = progress->total;
        }
        if (const auto* finish = note.get<package::notification::finish>()) {
            event.first = finish->compressed;
            event.second = finish->total;
        }
        if (const auto* error = note.get<package::notification::error>()) {
            event.path = error->path;
            event.code = error->code;
        }
        events.push_back(event);
        return answer ? answer(events.back()) : package::notification::proceed;
    }

    std::vector<Event> Of(Tag tag) const {
        std::vector<Event> found;
        for (const Event& event : events) {
            if (event.tag == tag) found.push_back(event);
        }
        return found;
    }

    // The one error notification (a failed expectation when there is not
    // exactly one).
    Event TheError() const {
        const std::vector<Event> errors = Of(kError);
        EXPECT_EQ(errors.size(), 1u);
        return errors.empty() ? Event{} : errors.front();
    }

    bool Exists(const std::wstring& path) const { return std::filesystem::exists(host(path)); }

    static std::wstring Target(const std::wstring& folder, const std::wstring& name) { return folder + L"\\" + name; }

    Answer answer;
    std::vector<Event> events;
    std::vector<std::chrono::milliseconds> waits;
};

}  // namespace package_testing
