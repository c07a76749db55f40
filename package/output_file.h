// The file an entry's bytes are written to: room is made for it (read-only
// cleared, folders created, shared folders granted), then it is created or
// truncated and written as the bytes arrive.
#pragma once

#include <span>
#include <string>

#include "package/destination.h"
#include "platform/handle.h"

namespace package {

class OutputFile {
public:
    // Opens path for writing; every failure raises FileSystemError.
    OutputFile(const std::wstring& path, SharedFolders& sharedFolders);
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    // Closes a file still open; what was written stays on disk.
    ~OutputFile() = default;

    void Write(std::span<const std::byte> bytes);
    void Close();

private:
    std::wstring path_;
    platform::UniqueHandle file_;
};

}  // namespace package
