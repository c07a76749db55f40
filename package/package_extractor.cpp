#include "package/package_extractor.h"

#include <algorithm>
#include <limits>
#include <span>
#include <system_error>

#include "package/compress_error.h"
#include "package/directory.h"
#include "platform/path.h"

namespace package {

namespace {

[[noreturn]] void Raise(compress_errc code) { throw std::system_error(make_error_code(code)); }

// The file name that source ends in; a source without one cannot be placed.
std::wstring FileNameOf(const std::wstring& source) {
    const platform::PathElements elements = platform::SplitPath(source);
    if (elements.names.empty()) Raise(compress_errc::unexpected_error);
    const std::wstring& name = elements.names.back();
    if (name.empty() || name == L"." || name == L"..") Raise(compress_errc::unexpected_error);
    return name;
}

}  // namespace

PackageExtractor::PackageExtractor(Destinations folders, Callback callback, RetryWait wait)
    : folders_(std::move(folders)),
      callback_(std::move(callback)),
      wait_(std::move(wait)) {}

std::size_t PackageExtractor::Write(const std::byte* data, std::size_t n) {
    // After an error everything is dropped, so that closing the pipeline
    // cannot raise a second one.
    if (failed_) return n;
    try {
        return current_ == 0 ? WriteHeader(data, n) : WriteEntry(data, n);
    } catch (...) {
        failed_ = true;
        throw;
    }
}

void PackageExtractor::FinishEmptyTail() {
    if (failed_ || current_ == 0 || position_ != total_) return;
    try {
        while (current_ - 1 < entries_.size() && entries_[current_ - 1].size == 0) WriteEntry(nullptr, 0);
    } catch (...) {
        failed_ = true;
        throw;
    }
}

std::optional<std::wstring> PackageExtractor::StartedPath() const {
    if (!entryStarted_ || current_ == 0 || current_ - 1 >= entries_.size()) return std::nullopt;
    return entries_[current_ - 1].targetPath;
}

std::size_t PackageExtractor::WriteHeader(const std::byte* data, std::size_t n) {
    const std::size_t held = headerBuffer_.size();
    const std::uint64_t wanted = held < kDataOffsetSize ? kDataOffsetSize : dataOffset_;
    const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(n, wanted - held));
    // The buffer grows with the bytes that really arrive, never by what the
    // header announces.
    headerBuffer_.insert(headerBuffer_.end(), data, data + take);
    if (headerBuffer_.size() == kDataOffsetSize && held < kDataOffsetSize) {
        const std::span<const std::byte, kDataOffsetSize> first(headerBuffer_.data(), kDataOffsetSize);
        dataOffset_ = ReadDataOffset(first);
    } else if (held >= kDataOffsetSize && headerBuffer_.size() == dataOffset_) {
        ReadDirectory();
    }
    return take;
}

void PackageExtractor::ReadDirectory() {
    const std::vector<DirectoryRecord> records = ParseDirectory(headerBuffer_);
    std::uint64_t total = dataOffset_;
    for (const DirectoryRecord& record : records) {
        if (record.size > std::numeric_limits<std::uint64_t>::max() - total) Raise(compress_errc::unexpected_error);
        total += record.size;
    }
    entries_.reserve(records.size());
    for (const DirectoryRecord& record : records) {
        PackageEntry entry;
        entry.sourcePath = record.source;
        // A destination that climbs or does not lead to a full path is
        // refused here, with the lying directories, before any file exists.
        const std::wstring folder = ResolveEntryFolder(record.destination, folders_, sharedFolders_);
        entry.targetPath = platform::JoinPath(folder, FileNameOf(record.source));
        entry.kind = record.kind;
        entry.size = record.size;
        entry.crc32 = record.crc32;
        entries_.push_back(std::move(entry));
    }
    position_ = dataOffset_;
    total_ = total;
    NotifyOrAbort(notification::progress{position_, total_});
    current_ = 1;
}

std::size_t PackageExtractor::WriteEntry(const std::byte* data, std::size_t n) {
    if (current_ - 1 >= entries_.size()) Raise(compress_errc::unexpected_error);  // more data than announced
    const PackageEntry& entry = entries_[current_ - 1];
    if (!entryStarted_) BeginEntry(entry);
    const auto k = static_cast<std::size_t>(std::min<std::uint64_t>(n, remaining_));
    if (!skipping_ && k != 0) output_->Write(std::span<const std::byte>(data, k));
    remaining_ -= k;
    position_ += k;
    NotifyOrAbort(notification::progress{position_, total_});
    if (remaining_ == 0) {
        if (!skipping_) EndEntry(entry);
        ++current_;
        entryStarted_ = false;
        skipping_ = false;
    }
    return k;
}

void PackageExtractor::BeginEntry(const PackageEntry& entry) {
    const notification::result answer = NotifyOrAbort(notification::file_begin{entry});
    remaining_ = entry.size;
    entryStarted_ = true;
    skipping_ = answer == notification::skip;
    if (skipping_) return;
    output_.emplace(entry.targetPath, sharedFolders_);
    std::vector<std::byte>().swap(headerBuffer_);
}

void PackageExtractor::EndEntry(const PackageEntry& entry) {
    output_->Close();
    output_.reset();
    if (ChecksumOfFile(entry.targetPath, wait_) != entry.crc32) Raise(compress_errc::invalid_checksum);
    NotifyOrAbort(notification::file_end{entry});
}

notification::result PackageExtractor::Notify(const notification& note) const {
    return callback_ ? callback_(note) : notification::proceed;
}

notification::result PackageExtractor::NotifyOrAbort(const notification& note) const {
    const notification::result answer = Notify(note);
    if (answer == notification::abort) Raise(compress_errc::interrupted);
    return answer;
}

}  // namespace package
