#include "package/output_file.h"

#include <algorithm>

#include "package/create_folders.h"
#include "package/file_error.h"
#include "platform/error.h"
#include "platform/file.h"

namespace package {

namespace {

// The largest piece handed to one WriteFile call.
constexpr std::size_t kMaxWrite = 1u << 30;

// Status of what is at path: its attributes, or INVALID_FILE_ATTRIBUTES when
// nothing is there. Any other failure to look raises.
platform::DWORD AttributesOrNothing(const std::wstring& path) {
    const platform::DWORD attributes = platform::GetFileAttributesW(path.c_str());
    if (attributes != platform::INVALID_FILE_ATTRIBUTES) return attributes;
    const platform::DWORD error = platform::GetLastError();
    if (error == platform::ERROR_FILE_NOT_FOUND || error == platform::ERROR_PATH_NOT_FOUND) return attributes;
    RaiseFileError(error, "status", path);
}

// An earlier file at the target may be read-only (an installed main program
// is): it is made writable so that it can be replaced.
void MakeWritable(const std::wstring& path, platform::DWORD attributes) {
    if ((attributes & platform::FILE_ATTRIBUTE_READONLY) == 0) return;
    platform::DWORD writable = attributes & ~(platform::FILE_ATTRIBUTE_READONLY | platform::FILE_ATTRIBUTE_DIRECTORY);
    if (writable == 0) writable = platform::FILE_ATTRIBUTE_NORMAL;
    if (!platform::SetFileAttributesW(path.c_str(), writable)) RaiseLastError("permissions", path);
}

void MakeRoom(const std::wstring& path, SharedFolders& sharedFolders) {
    const platform::DWORD attributes = AttributesOrNothing(path);
    const std::wstring parent = ParentFolder(path);
    if (attributes != platform::INVALID_FILE_ATTRIBUTES) {
        MakeWritable(path, attributes);
    } else if (!parent.empty() &&
               platform::GetFileAttributesW(parent.c_str()) == platform::INVALID_FILE_ATTRIBUTES) {
        // A shared folder is granted as soon as it exists: the folders made
        // below it afterwards inherit the grant, whereas a grant made later
        // never reaches folders that exist already.
        CreateFolders(parent, [&](const std::wstring& made) { GrantSharedFolders(sharedFolders, made); });
    }
    GrantSharedFolders(sharedFolders, parent);
}

}  // namespace

OutputFile::OutputFile(const std::wstring& path, SharedFolders& sharedFolders) : path_(path) {
    MakeRoom(path, sharedFolders);
    platform::HANDLE file = platform::CreateFileW(path.c_str(), platform::GENERIC_WRITE,
                                                  platform::FILE_SHARE_READ | platform::FILE_SHARE_WRITE,
                                                  platform::CREATE_ALWAYS, platform::FILE_ATTRIBUTE_NORMAL);
    if (file == platform::INVALID_HANDLE_VALUE) RaiseLastError("open", path);
    file_.reset(file);
}

void OutputFile::Write(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
        const std::size_t piece = std::min(bytes.size(), kMaxWrite);
        platform::DWORD written = 0;
        if (!platform::WriteFile(file_.get(), bytes.data(), static_cast<platform::DWORD>(piece), &written)) {
            RaiseLastError("write", path_);
        }
        if (written == 0) RaiseFileError(platform::ERROR_WRITE_FAULT, "write", path_);
        bytes = bytes.subspan(written);
    }
}

void OutputFile::Close() {
    if (!platform::CloseHandle(file_.release())) RaiseLastError("close", path_);
}

}  // namespace package
