// Access lists around backups. A backup lies in the user's temporary folder
// but is put back by the elevated run: it gets a list that only SYSTEM and
// Administrators may use, and the file it stands for gets back the list it
// had, never the backup's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace journal {

// A security descriptor in self-relative form.
using SecurityBytes = std::vector<std::uint8_t>;

// Gives the file at path a protected DACL of SYSTEM and Administrators with
// full control, so that it cannot be changed in place by the user. False
// when the list could not be written.
bool ProtectBackup(const std::wstring& path);

// The DACL of the file at path with its control bits (protected,
// auto-inherited); empty when it cannot be read.
SecurityBytes ReadDaclSecurity(const std::wstring& path);

// Writes a DACL read by ReadDaclSecurity onto the file at path.
bool WriteDaclSecurity(const std::wstring& path, const SecurityBytes& descriptor);

}  // namespace journal
