// The one record of the run, shared by start-up, the wizard and the
// installation engine.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/instance_lock.h"

namespace app {

// Kind of run found at start-up; the numbers are fixed.
enum InstallKind : std::int32_t {
    NewerInstalled = -1,
    Fresh = 0,
    SameVersion = 1,
    Update = 2,
};

// What start-up needs of the change journal: reading the earlier
// installation's uninstall log for its folders. The journal implements it.
class EarlierLog {
public:
    virtual ~EarlierLog() = default;
    // Reads the log at path; nullopt: there is no earlier log to read.
    virtual void ReadLog(const std::optional<std::wstring>& path) = 0;
    virtual std::wstring earlierInstallFolder() const = 0;
    virtual std::wstring earlierShortcutFolder() const = 0;
};

struct InstallState {
    std::int32_t installKind = Fresh;
    std::wstring installedVersionName;
    InstanceLock instanceLock;
    std::wstring installFolder;   // at most 260 characters
    std::wstring shortcutFolder;  // at most 260 characters
    std::wstring temporaryFolder;
    bool menuShortcut = false;
    bool desktopShortcut = false;
    bool customMode = false;
    // The change journal of the run. The composition root owns it for the
    // whole run; the state only points at it.
    EarlierLog* journal = nullptr;
    bool installed = false;
    std::uint64_t installedFileVersion = 0;
    int productLanguage = 0;
};

// Every field as a name and its value, in field order (the wizard's stand-in
// box lists them as "name: value" lines).
std::vector<std::pair<std::string, std::string>> DescribeInstallState(const InstallState& state);

}  // namespace app
