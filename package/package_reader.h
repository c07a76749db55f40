// The package carried inside the installer: one bzip2 stream holding a
// directory and the files. It is verified by decompressing it into nothing,
// then decompressed again as a stream, each file written straight to its
// destination and checked by its CRC-32, every step reported to a callback.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <system_error>
#include <variant>

namespace package {

enum PackageEntryKind : std::uint32_t {
    ProgramFile = 0,
    MainProgram = 1,
    Uninstaller = 2,
    UserDataFile = 3,
    SampleFile = 4,
    TemporaryFile = 5,
};

struct PackageEntry {
    std::wstring sourcePath;
    std::wstring targetPath;  // resolved destination folder + file name of sourcePath
    std::uint32_t kind = ProgramFile;
    std::uint64_t size = 0;
    std::uint32_t crc32 = 0;
};

// The extraction callback's argument: a tagged union whose alternatives
// keep this order.
class notification {
public:
    enum result { proceed = 0, abort = 1, skip = 2 };

    struct start {};
    struct finish {
        std::uint64_t compressed;
        std::uint64_t total;
    };
    struct file_begin {
        const PackageEntry& entry;
    };
    struct file_end {
        const PackageEntry& entry;
    };
    struct progress {
        std::uint64_t position;
        std::uint64_t total;
    };
    struct error {
        std::error_code code;
        std::wstring path;
    };

    using alternatives = std::variant<start, finish, file_begin, file_end, progress, error>;

    template <class Alternative>
    notification(Alternative alternative) : value_(std::move(alternative)) {}  // NOLINT: implicit by design

    std::size_t tag() const { return value_.index(); }
    const alternatives& value() const { return value_; }
    template <class Alternative>
    const Alternative* get() const {
        return std::get_if<Alternative>(&value_);
    }

private:
    alternatives value_;
};

using Callback = std::function<notification::result(const notification&)>;

// A read-only, seekable stream over the installer's own package resource
// (type 260, id 134), read in place. Empty when the resource is missing.
std::unique_ptr<std::istream> OpenPackage();

// Decompresses the whole stream into nothing: true when it is one intact
// bzip2 stream read to its end.
bool VerifyPackage(std::istream& package);

// Extracts every entry (see the notifications); true on success, false
// after an `error` notification.
bool ExtractAll(std::istream& package, std::wstring installFolder, std::wstring sampleFolder,
                std::wstring temporaryFolder, const Callback& callback);

// What a caller may change about an extraction.
struct ExtractOptions {
    // Waits before a file in use by another process is read again for its
    // checksum; empty means sleeping. Tests record the waits instead.
    std::function<void(std::chrono::milliseconds)> wait;
};

bool ExtractAll(std::istream& package, std::wstring installFolder, std::wstring sampleFolder,
                std::wstring temporaryFolder, const Callback& callback, const ExtractOptions& options);

}  // namespace package
