// The package reader on arbitrary bytes. The first byte chooses the pass:
// even, the rest is a compressed package for the verification pass, which
// the block-wise verification on several threads must never contradict; odd,
// the rest is a decompressed package fed to the extractor in pieces whose
// size the second byte chooses. Nothing may crash, hang or allocate by what
// a directory announces; position never passes total.
//
// Files are written only below the installation folder of a throw-away
// machine; every other target is answered with skip, since the machine's Z:
// drive is the host's own root.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <sstream>
#include <string>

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
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size),
                              std::ios::in | std::ios::binary);
    const bool intact = package::VerifyPackage(stream);
    const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
    const std::optional<bool> fast = package::VerifyBlocksInParallel(bytes, 2);
    if (fast && (!*fast || !intact)) std::abort();
    if (package::VerifyPackage(bytes) != intact) std::abort();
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
        return 0;
    }
    const std::size_t chunk = 1 + (std::size_t{data[1]} * 16) % kMaxChunk;
    Extract(data + 2, size - 2, chunk);
    // Start every input on an empty installation folder.
    std::error_code ec;
    std::filesystem::remove_all(platform::posix::ToHostPath(kInstall).path, ec);
    return 0;
}
