// Whether a folder can take the installation: the elevated installer places
// files there, so it must be a full path (a drive with its root, or a
// server's share) of characters a Windows path can hold, without "." or ".."
// elements. A relative or empty folder would put the files wherever the
// installer happens to run; a dot element would let a harmless-looking path
// name another folder (C:\Tools\..\Windows).
#pragma once

#include <string>

namespace app {

bool IsUsableInstallFolder(const std::wstring& folder);

}  // namespace app
