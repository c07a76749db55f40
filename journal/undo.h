// The low-level steps that take a change of an installation back. Each
// answers the system's error code (ERROR_SUCCESS when done) and decides
// nothing: a rolled-back run ignores the answers and goes on, the
// uninstaller reports them. Which step each kind of change gets is the
// caller's policy.
#pragma once

#include <string>
#include <vector>

#include "platform/types.h"

namespace journal {

// Deletes a file or a shortcut, clearing read-only first: the installer
// leaves its programs and the log read-only.
platform::DWORD DeleteFileClearingReadOnly(const std::wstring& path);

// Removes a folder that holds nothing; ERROR_DIR_NOT_EMPTY when it still
// holds something, which then stays.
platform::DWORD RemoveFolderIfEmpty(const std::wstring& path);

// Deletes the product's uninstall key with everything below it.
platform::DWORD DeleteProductKey();

struct KeyRemoval {
    std::wstring key;  // full name, "HKEY_CLASSES_ROOT\..."
    platform::DWORD error;
};

// Deletes the product's file associations below HKEY_CLASSES_ROOT, each with
// everything below it, and tells the shell that associations changed.
std::vector<KeyRemoval> RemoveAssociations();

}  // namespace journal
