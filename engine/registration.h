// The product's registration with the system once its files are in place:
// its entry in the system's list of installed programs, from which the
// product is uninstalled, and the program location value by which the next
// installer finds it.
#pragma once

#include <string>

#include "journal/change_journal.h"

namespace engine {

// What the product's uninstall entry points at.
struct UninstallRegistration {
    std::wstring mainProgram;  // the main program as this run extracted it
    std::wstring uninstaller;  // the uninstaller as this run extracted it
    int productLanguage = 0;   // the language index chosen for the product
};

// A path as a command: in double quotes when it contains a space, so that
// whoever runs it cannot take a leading part of it ("C:\Program") for the
// program.
std::wstring QuotedWhenSpaced(const std::wstring& path);

// Writes the product's key below the system's Uninstall key
// (journal::kUninstallKeyPath) with every value of the entry, each text with
// its terminating null counted. The key goes through the journal first
// (its former content saved when it existed), and the entry is committed
// with the result: true when the key was opened or created and both
// "DisplayName" and "UninstallString" were written.
bool RegisterUninstall(journal::CChangeJournal& journal, const UninstallRegistration& registration);

// HKEY_LOCAL_MACHINE\Software\<maker> "<product key name> Path": the main
// program's path, where start-up looks for an earlier installation. Not
// journalled: the uninstaller removes it by name. True when written.
bool WriteProgramLocation(const std::wstring& mainProgram);

}  // namespace engine
