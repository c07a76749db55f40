// Which file a name leads to, learnt from an open handle: a backup in the
// user's temporary folder is trusted only as long as its name still leads
// to the file the journal made.
#pragma once

#include <optional>
#include <string>

#include "journal/change_entry.h"
#include "platform/handle.h"
#include "platform/types.h"

namespace journal {

// A regular file opened for reading, with what its handle tells.
struct OpenedFile {
    platform::UniqueHandle handle;
    FileIdentity identity;
    platform::DWORD attributes = 0;
};

// Opens the regular file at path for reading, allowing others `share`;
// nullopt for a folder, a missing file or any failure.
std::optional<OpenedFile> OpenRegularFile(const std::wstring& path, platform::DWORD share);

// The identity of the regular file at path; nullopt as above.
std::optional<FileIdentity> IdentityOf(const std::wstring& path);

// The file at path opened (as OpenRegularFile), only when it is the file
// with the expected identity; nullopt when the name leads elsewhere or
// nothing was expected.
std::optional<OpenedFile> OpenSameFile(const std::wstring& path, const std::optional<FileIdentity>& expected,
                                       platform::DWORD share);

}  // namespace journal
