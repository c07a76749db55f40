// Opening the package resource, the verification pass and the extraction
// pass.

#include "package/package_reader.h"

#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/device/null.hpp>
#include <boost/iostreams/stream.hpp>
#include <optional>
#include <span>

#include "package/compress_error.h"
#include "package/compressed_bytes.h"
#include "package/decode_threads.h"
#include "package/decompression.h"
#include "package/error_report.h"
#include "package/package_extractor.h"
#include "package/parallel_extract.h"
#include "package/parallel_verify.h"
#include "package/sequential_extract.h"
#include "platform/resources.h"

namespace package {

namespace {

constexpr platform::WORD kPackageType = 260;
constexpr platform::WORD kPackageId = 134;

using PackageStream = boost::iostreams::stream<boost::iostreams::array_source>;

std::span<const std::byte> PackageBytes() {
    const platform::HRSRC resource = platform::FindResourceW(nullptr, kPackageId, kPackageType);
    if (resource == nullptr) return {};
    return platform::ResourceBytes(nullptr, resource);
}

// The bytes from the stream's position to its end when the stream is the
// in-memory package OpenPackage gives, in place; a seekable stream read a
// window at a time otherwise; nothing for a stream that cannot seek.
std::unique_ptr<CompressedBytes> BytesOf(std::istream& package, std::size_t readWindow = 0) {
    if (package.fail()) return nullptr;
    if (auto* memory = dynamic_cast<PackageStream*>(&package); memory != nullptr && memory->is_open()) {
        const auto [begin, end] = (*memory)->input_sequence();
        const std::streamoff position = package.rdbuf()->pubseekoff(0, std::ios::cur, std::ios::in);
        if (position < 0 || position > end - begin) return nullptr;
        return std::make_unique<MemoryBytes>(std::span<const std::byte>(
            reinterpret_cast<const std::byte*>(begin + position), static_cast<std::size_t>(end - begin - position)));
    }
    return StreamBytes::Open(package, readWindow != 0 ? readWindow : StreamBytes::kDefaultWindow);
}

// Decompresses the stream from its position into nothing; the one judge of
// a damaged package.
bool VerifySequentially(std::istream& package) {
    try {
        Decompression decompression(package);
        decompression.CopyTo(boost::iostreams::null_sink());
    } catch (...) {
        return false;
    }
    std::streambuf* bytes = package.rdbuf();
    const bool allRead =
        bytes != nullptr && std::istream::traits_type::eq_int_type(bytes->sgetc(), std::istream::traits_type::eof());
    return !package.fail() && allRead;
}

void SendError(const Callback& callback, const ErrorReport& report) {
    if (!callback) return;
    try {
        callback(notification::error{report.code, report.path});
    } catch (...) {
        // The error is reported once; what the callback does with it cannot
        // make a second one.
    }
}

}  // namespace

std::unique_ptr<std::istream> OpenPackage() {
    static const char kNothing = 0;
    const std::span<const std::byte> bytes = PackageBytes();
    const char* begin = bytes.empty() ? &kNothing : reinterpret_cast<const char*>(bytes.data());
    return std::make_unique<PackageStream>(begin, begin + bytes.size());
}

bool VerifyPackage(std::istream& package, unsigned threads) {
    if (threads == 0) threads = DecodeThreads();
    const std::istream::pos_type start = package.tellg();
    if (const std::unique_ptr<CompressedBytes> bytes = threads > 1 ? BytesOf(package) : nullptr) {
        const bool intact = VerifyBlocksInParallel(*bytes, threads) == std::optional<bool>(true);
        package.clear();
        if (intact) {
            // Left where the sequential pass leaves it: read to the end.
            package.seekg(0, std::ios::end);
            return true;
        }
        package.seekg(start);
    }
    return VerifySequentially(package);
}

bool ExtractAll(std::istream& package, const Destinations& folders, const Callback& callback,
                const ExtractOptions& options) {
    std::optional<PackageExtractor> extractor;
    try {
        // The caller verifies the package here and may raise damaged_package.
        if (callback) callback(notification::start{});
        extractor.emplace(folders, callback, options.wait ? RetryWait(options.wait) : RetryWait(SleepWait));
        const unsigned threads = options.threads != 0 ? options.threads : DecodeThreads();
        const std::unique_ptr<CompressedBytes> bytes = threads > 1 ? BytesOf(package, options.readWindow) : nullptr;
        const std::uint64_t compressed = bytes ? ExtractInParallel(*bytes, package, threads, *extractor)
                                               : ExtractSequentially(package, *extractor);
        // Empty entries behind the last data byte are still created: the
        // directory announces them and the caller records them.
        extractor->FinishEmptyTail();
        if (!extractor->Complete()) throw std::system_error(make_error_code(compress_errc::unexpected_error));
        if (callback) callback(notification::finish{compressed, extractor->total()});
        return true;
    } catch (...) {
        const ErrorReport report = ReportCurrentException(extractor ? extractor->StartedPath() : std::nullopt);
        SendError(callback, report);
        return false;
    }
}

}  // namespace package
