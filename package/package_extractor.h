// The receiving end of the decompression: collects the directory, then
// writes each entry's bytes to its file as they arrive, checks every file
// by its CRC-32 and reports each step to the callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "package/destination.h"
#include "package/file_checksum.h"
#include "package/output_file.h"
#include "package/notification.h"

namespace package {

class PackageExtractor {
public:
    PackageExtractor(Destinations folders, Callback callback, RetryWait wait = SleepWait);
    PackageExtractor(const PackageExtractor&) = delete;
    PackageExtractor& operator=(const PackageExtractor&) = delete;

    // Takes what belongs to the current section (the header, or the current
    // entry) from the n bytes and returns the count taken; the caller offers
    // the rest again. Raises on any failure; afterwards all input is taken
    // and dropped.
    std::size_t Write(const std::byte* data, std::size_t n);

    // After the last byte: entries of size 0 behind the last data byte are
    // created now, as no further write reaches them.
    void FinishEmptyTail();

    // Every announced byte arrived.
    bool Complete() const { return total_ != 0 && position_ == total_; }
    // The target of the entry under way, when one was started.
    std::optional<std::wstring> StartedPath() const;

    std::uint64_t position() const { return position_; }
    std::uint64_t total() const { return total_; }
    const std::vector<PackageEntry>& entries() const { return entries_; }

private:
    std::size_t WriteHeader(const std::byte* data, std::size_t n);
    std::size_t WriteEntry(const std::byte* data, std::size_t n);
    void ReadDirectory();
    void BeginEntry(const PackageEntry& entry);
    void EndEntry(const PackageEntry& entry);
    notification::result Notify(const notification& note) const;
    // An abort answer raises interrupted.
    notification::result NotifyOrAbort(const notification& note) const;

    Destinations folders_;
    Callback callback_;
    RetryWait wait_;

    std::vector<PackageEntry> entries_;
    std::uint64_t dataOffset_ = 0;
    std::uint64_t position_ = 0;
    std::uint64_t total_ = 0;
    std::vector<std::byte> headerBuffer_;
    std::optional<OutputFile> output_;
    std::uint32_t current_ = 0;
    std::uint64_t remaining_ = 0;
    bool entryStarted_ = false;
    bool skipping_ = false;
    bool failed_ = false;
    SharedFolders sharedFolders_;
};

}  // namespace package
