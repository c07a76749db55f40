// The points of one quick installation at which the sweep makes a layer
// call fail, and what the installer must make of each failure.
#pragma once

#include <cstddef>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/sweep/package_entries.h"

namespace sweep {

enum class Outcome {
    RolledBack,  // the extraction fails: the machine is as before
    StepFails,   // a later step shows Failed, the installation goes on
    Completes,   // nothing the user sees: the call's failure does not matter
};

// Which of an entry's calls of the operation fails.
enum class Call { First, Middle, Last };

struct FaultPoint {
    std::string name;
    std::string operation;  // as the fault rules name it: file-write, registry-open...
    // The rule's path: a package entry's target, else a fixed path in which
    // "<Backups>" stands for the start of the run's backup folders' paths.
    std::optional<std::size_t> entry;
    Call call = Call::First;
    std::wstring path;
    unsigned nth = 1;  // for a fixed path
    // The rule names the user's own data file that the run keeps.
    bool ownFile = false;
    Outcome outcome = Outcome::Completes;
    std::string failedStep;  // the log line ending Failed, for StepFails
    bool logWritten = true;  // Uninstall.ulog is there at the end
    // After a failed extraction Install is pressed again, and must succeed.
    bool installAgain = false;
};

// Test output names a point by its name.
inline void PrintTo(const FaultPoint& point, std::ostream* out) { *out << point.name; }

// Every point for a package with these entries: the first create, write
// and read-back of each entry (a middle and the last write too for the
// largest), then the steps after the extraction.
std::vector<FaultPoint> FaultPoints(const std::vector<PackageEntry>& entries);

// The user data entry whose file the user already has before the run (the
// smallest one the point does not aim at), so that every point can show
// whether the user's own data survive.
std::size_t OwnFileEntry(const std::vector<PackageEntry>& entries, const FaultPoint& point);

}  // namespace sweep
