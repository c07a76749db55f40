// machine ulog: reads an uninstall log of the machine with the reader the
// installer and the uninstaller use, and prints what it lists, one line each:
//   install: Carpentix 7.10p
//   install-folder: C:\Program Files (x86)\Quillon\Carpentix 7
//   shortcut-folder: C:\ProgramData\...\Quillon\Carpentix 7
//   file: C:\Program Files (x86)\Quillon\Carpentix 7\Carpentix.exe
//   uninstall-key
// A log read only in part ends with "stopped-at-line: N" and exit code 1.

#include <iostream>
#include <string>

#include "journal/uninstall_log_reader.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/text.h"
#include "tools/machine/commands.h"

namespace machine_tool {

namespace {

constexpr const char* kUsage = "ulog WINPATH";

const char* KindName(journal::ChangeKind kind) {
    switch (kind) {
        case journal::Folder: return "folder";
        case journal::File: return "file";
        case journal::ProgramShortcut: return "program-shortcut";
        case journal::UninstallShortcut: return "uninstall-shortcut";
        case journal::DesktopShortcut: return "desktop-shortcut";
        case journal::UninstallKey: return "uninstall-key";
        case journal::Associations: return "associations";
        case journal::RuntimeSetup: return "runtime-setup";
    }
    return "unknown";
}

}  // namespace

int RunUlog(Args args) {
    if (args.size() != 1 || args[0].empty()) return Usage(kUsage);
    const std::wstring path = platform::Utf8ToWide(args[0]);
    // The reader takes a missing file for an empty log; the tool says which.
    if (platform::GetFileAttributesW(path.c_str()) == platform::INVALID_FILE_ATTRIBUTES) {
        std::cerr << "machine: ulog " << args[0] << ": cannot read the file: error " << platform::GetLastError()
                  << "\n";
        return 1;
    }
    const journal::UninstallLog log = journal::ReadUninstallLog(path);
    std::cout << "install: " << platform::WideToUtf8(log.installText) << "\n"
              << "install-folder: " << platform::WideToUtf8(log.installFolder) << "\n"
              << "shortcut-folder: " << platform::WideToUtf8(log.shortcutFolder) << "\n";
    for (const journal::ChangeEntry& entry : log.entries) {
        // Key entries carry no path: the uninstaller knows the keys itself.
        std::cout << KindName(entry.kind);
        if (!entry.path.empty()) std::cout << ": " << platform::WideToUtf8(entry.path);
        std::cout << "\n";
    }
    if (log.stoppedAtLine) {
        std::cout << "stopped-at-line: " << *log.stoppedAtLine << "\n";
        return 1;
    }
    return 0;
}

}  // namespace machine_tool
