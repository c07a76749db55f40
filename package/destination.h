// Destination folders of package entries: folder macros such as
// "<InstallPath>" or "<CommonData>" turned into real folders, and the shared
// data folders that receive an access grant for all users as soon as they
// exist on disk.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace package {

// The three folders a package's macros can stand for besides the system's
// own: where the product goes, where its examples go (a relative name goes
// on the all-users desktop), and the run's private temporary work folder.
struct Destinations {
    std::wstring installFolder;
    std::wstring sampleFolder;
    std::wstring temporaryFolder;
};

struct SharedFolder {
    std::wstring path;  // full path
    bool granted = false;
};

using SharedFolders = std::vector<SharedFolder>;

// The folder of a destination; may record shared folders; raises
// std::system_error with the "compress" category's unexpected_error when a
// shell folder cannot be found, or when the destination has a dot element
// (platform::HasDotElement), before anything is recorded. A destination without macro
// is returned unchanged, so the folder may still be relative.
std::wstring ResolveDestination(const std::wstring& destination, const Destinations& folders,
                                SharedFolders& sharedFolders);

// The folder an entry's file is written into: the resolved destination,
// which must be a full path (drive and root, or a server's share). Anything
// else would be taken relative to the current folder of the elevated
// process, so it raises unexpected_error as well.
std::wstring ResolveEntryFolder(const std::wstring& destination, const Destinations& folders,
                                SharedFolders& sharedFolders);

// Appends the folder unless the list already names it (IsSamePath).
void RecordSharedFolder(SharedFolders& sharedFolders, const std::wstring& path);

// The shell folder of csidl, else of the fallback; raises unexpected_error
// when neither gives one.
std::wstring GetSpecialFolder(int csidl, std::optional<int> fallback = std::nullopt);

// Grants the Users group full control on the recorded folders that now
// exist, walking up from folder (the parent of a file about to be created);
// never fails.
void GrantSharedFolders(SharedFolders& sharedFolders, const std::wstring& folder);

}  // namespace package
