// The package reader on arbitrary bytes. The first byte chooses the pass:
// even, the rest is a compressed package for the verification pass, which
// the block-wise verification on several threads must never contradict,
// over the bytes in memory or read a window at a time, and for the
// extraction pass, whose notifications must be the same on one thread and
// on several, in memory or as a stream; odd, the rest is a decompressed
// package fed to the extractor in pieces whose size the second byte
// chooses. Nothing may crash, hang or allocate by what a directory
// announces; position never passes total.
//
// Files are written only below the installation folder of a throw-away
// machine; every other target is answered with skip, since the machine's Z:
// drive is the host's own root.
#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/stream.hpp>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "package/package_extractor.h"
#include "package/parallel_verify.h"
#include "package/package_reader.h"
#include "platform/path.h"
#include "platform/posix/hostpath.h"
#include "fuzz/throwaway_machine.h"
#include "platform/posix/machine.h"
#include "platform/text.h"

namespace {

constexpr const wchar_t* kInstall = L"C:\\Fuzz\\Install";
constexpr std::size_t kMaxChunk = 4096;

bool BelowInstallFolder(const std::wstring& target) {
    const std::wstring full = platform::GetFullPath(target);
    const std::wstring prefix = std::wstring(kInstall) + L"\\";
    return full.size() > prefix.size() && platform::EqualsIgnoreCase(full.substr(0, prefix.size()), prefix);
}

package::notification::result Answer(const package::notification& note) {
    const auto* begin = note.get<package::notification::file_begin>();
    if (begin != nullptr && !BelowInstallFolder(begin->entry.targetPath)) return package::notification::skip;
    return package::notification::proceed;
}

// The block-wise pass may only confirm what the sequential one says.
void Verify(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream stream(text, std::ios::in | std::ios::binary);
    const bool intact = package::VerifyPackage(stream, 1);
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    const std::optional<bool> fast = package::VerifyBlocksInParallel(bytes, 2);
    if (fast && (!*fast || !intact)) std::abort();
    // A stream read a window at a time, windows small enough to cut blocks.
    std::istringstream windowed(text, std::ios::in | std::ios::binary);
    const auto source = package::StreamBytes::Open(windowed, 4096);
    const std::optional<bool> inWindows = package::VerifyBlocksInParallel(*source, 2);
    if (inWindows && (!*inWindows || !intact)) std::abort();
    std::istringstream again(text, std::ios::in | std::ios::binary);
    if (package::VerifyPackage(again, 2) != intact) std::abort();
}

// A notification as text, with the run's own folder replaced.
std::string Describe(const package::notification& note, const std::wstring& root) {
    std::wstring path;
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::string code;
    if (const auto* begin = note.get<package::notification::file_begin>()) path = begin->entry.targetPath;
    if (const auto* end = note.get<package::notification::file_end>()) path = end->entry.targetPath;
    if (const auto* progress = note.get<package::notification::progress>()) {
        first = progress->position;
        second = progress->total;
    }
    if (const auto* finish = note.get<package::notification::finish>()) {
        first = finish->compressed;
        second = finish->total;
    }
    if (const auto* error = note.get<package::notification::error>()) {
        path = error->path;
        code = std::string(error->code.category().name()) + ":" + std::to_string(error->code.value());
    }
    if (path.starts_with(root)) path = L"<root>" + path.substr(root.size());
    return std::to_string(note.tag()) + " " + platform::WideToUtf8(path) + " " + std::to_string(first) + " " +
           std::to_string(second) + " " + code;
}

// The notifications of ExtractAll over the bytes as the installer holds
// its package in memory, or as a stream read a window at a time, into a
// folder of the run's own.
enum class Held { inMemory, asStream };

std::vector<std::string> Extraction(const std::uint8_t* data, std::size_t size, unsigned threads, Held held,
                                    const std::wstring& root) {
    static const char kNothing = 0;
    const char* begin = size == 0 ? &kNothing : reinterpret_cast<const char*>(data);
    boost::iostreams::stream<boost::iostreams::array_source> memory(begin, begin + size);
    std::istringstream file(std::string(begin, size), std::ios::in | std::ios::binary);
    std::istream& stream = held == Held::inMemory ? static_cast<std::istream&>(memory) : file;
    package::ExtractOptions options;
    options.wait = [](std::chrono::milliseconds) {};
    options.threads = threads;
    std::vector<std::string> notes;
    package::ExtractAll(
        stream, {root, L"", root + L"\\Temporary"},
        [&notes, &root](const package::notification& note) {
            notes.push_back(Describe(note, root));
            return Answer(note);
        },
        options);
    return notes;
}

// Decoding ahead on worker threads changes nothing the callback sees.
void CompareExtractions(const std::uint8_t* data, std::size_t size) {
    const std::wstring one = std::wstring(kInstall) + L"\\One";
    const std::wstring two = std::wstring(kInstall) + L"\\Two";
    const std::wstring three = std::wstring(kInstall) + L"\\Three";
    const std::vector<std::string> reference = Extraction(data, size, 1, Held::inMemory, one);
    if (Extraction(data, size, 2, Held::inMemory, two) != reference) std::abort();
    if (Extraction(data, size, 2, Held::asStream, three) != reference) std::abort();
}

// Offers each chunk the way boost's copy does: again and again until the
// extractor has taken all of it.
void Extract(const std::uint8_t* data, std::size_t size, std::size_t chunk) {
    package::PackageExtractor extractor({kInstall, L"", L"C:\\Fuzz\\Temporary"}, Answer,
                                        [](std::chrono::milliseconds) {});
    try {
        for (std::size_t offset = 0; offset < size;) {
            std::size_t left = std::min(chunk, size - offset);
            const auto* piece = reinterpret_cast<const std::byte*>(data + offset);
            offset += left;
            while (left != 0) {
                const std::size_t taken = extractor.Write(piece, left);
                if (taken > left) std::abort();
                piece += taken;
                left -= taken;
            }
        }
        extractor.FinishEmptyTail();
    } catch (...) {
        // Every failure is an error the caller reports; that is fine here.
    }
    if (extractor.total() != 0 && extractor.position() > extractor.total()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::UseThrowawayMachine("package-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    if ((data[0] & 1u) == 0) {
        Verify(data + 1, size - 1);
        CompareExtractions(data + 1, size - 1);
    } else {
        const std::size_t chunk = 1 + (std::size_t{data[1]} * 16) % kMaxChunk;
        Extract(data + 2, size - 2, chunk);
    }
    // Start every input on an empty installation folder.
    std::error_code ec;
    std::filesystem::remove_all(platform::posix::ToHostPath(kInstall).path, ec);
    return 0;
}
