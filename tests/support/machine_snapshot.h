// A picture of a whole machine for "exactly as before" checks: every file and
// folder on drive C: (attributes, security descriptor, content) and the whole
// registry (every key, value name, type and bytes). Two snapshots compare
// with ==, and Difference names what changed for a failure message.
//
// Take snapshots while no fault rule is active: the registry walk goes
// through the layer and would count towards (or trip) a rule.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/types.h"

namespace testing_support {

struct FileState {
    bool folder = false;
    platform::DWORD attributes = 0;
    std::vector<platform::BYTE> security;  // owner, group and DACL, self-relative
    std::uint64_t size = 0;
    std::uint64_t contentHash = 0;  // 64-bit FNV-1a of the bytes; 0 for folders

    bool operator==(const FileState&) const = default;
};

struct ValueState {
    platform::DWORD type = 0;
    std::vector<platform::BYTE> data;

    bool operator==(const ValueState&) const = default;
};

struct KeyState {
    std::map<std::wstring, ValueState> values;  // by name as stored

    bool operator==(const KeyState&) const = default;
};

struct MachineSnapshot {
    std::map<std::wstring, FileState> files;  // by Windows path ("C:\a\b")
    std::map<std::wstring, KeyState> keys;    // by full name ("HKEY_LOCAL_MACHINE\Software")

    bool operator==(const MachineSnapshot&) const = default;
};

// The places of the system's own that snapshots leave out (Windows paths,
// and keys by full name): it changes them by itself and the tests put
// nothing there. None on our machine; each machine says which.
std::vector<std::wstring> SystemOwnPlaces();

// The current machine. Files named in excluded (Windows paths, compared
// without regard to case) and everything below them are left out.
MachineSnapshot TakeSnapshot(const std::vector<std::wstring>& excluded = {});

// What differs from before to after, one line per file, key or value ("+"
// appeared, "-" disappeared, "~" changed); empty when the two are equal.
std::string Difference(const MachineSnapshot& before, const MachineSnapshot& after);

}  // namespace testing_support
