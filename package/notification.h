// What the package reader tells the one who extracts: the entries of the
// directory, the notifications of the extraction in their fixed tag order,
// and the answer the callback gives to each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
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

}  // namespace package
