// Fault injection: a test makes a chosen layer call fail with a chosen error,
// or stops the process just before it, so that every failure path above the
// layer, and every moment between two calls, can be reached on purpose.
//
// Rules come from Add() in the same process, or from the environment
// variable INSTALLER_FAULTS for processes started by a test (not in the
// Windows build, see platform/win32/faults_environment.cpp):
//   INSTALLER_FAULTS="file-write:3:112;folder-create:1:5:C:\Program Files"
// each rule being OPERATION:NTH:ERROR[:PATH-PREFIX] or
// OPERATION:NTH:pause:FILE[:PATH-PREFIX]; NTH counts matching calls from 1,
// 0 means every matching call.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types.h"

namespace platform::faults {

enum class Operation {
    FileCreate,      // opening or creating a file (CreateFileW)
    FileRead,        // ReadFile
    FileWrite,       // WriteFile
    FileMove,        // MoveFileExW
    FileCopy,        // CopyFileW
    FileDelete,      // DeleteFileW
    FolderCreate,    // CreateDirectoryW
    FolderRemove,    // RemoveDirectoryW
    SetAttributes,   // SetFileAttributesW
    TempFileName,    // GetTempFileNameW
    RegistryOpen,    // RegOpenKeyExW, RegCreateKeyExW
    RegistryWrite,   // RegSetValueExW, key creation
    RegistryDelete,  // RegDeleteValueW, RegDeleteTreeW
    RegistrySave,    // RegSaveKeyW
    RegistryRestore, // RegRestoreKeyW
    ProcessStart,    // CreateProcessW
    ResourceFind,    // FindResourceExW
    ModuleLoad,      // LoadLibraryW
    FileFlush,       // FlushFileBuffers
};

// What a due rule does to the call.
enum class Action {
    Fail,   // the call fails with the rule's error
    Pause,  // the process waits before the call, which then goes on
    Crash,  // the process ends at once, before the call (kCrashExitCode)
};

// The exit code of a process a crash rule ended: as a power cut or a kill
// would, nothing of the process runs after the rule (no destructor, no
// handler, no flush of what the process had not flushed itself).
inline constexpr int kCrashExitCode = 70;

struct Rule {
    Operation operation;
    unsigned nth = 1;              // 1-based count of matching calls; 0 = every one
    DWORD error = 0;               // the Windows error the call fails with
    std::wstring pathPrefix = {};  // only calls on paths below this (case-insensitive)
    Action action = Action::Fail;
    // Pause: the host file whose appearance releases the call; the process
    // makes FILE.reached once it waits.
    std::filesystem::path pauseFile = {};

    bool operator==(const Rule&) const = default;
};

void Add(Rule rule);
void Clear();

// Called by the layer at the start of an operation, before it acts. A due
// pause rule waits here. True means the call must fail now; the rule's error
// is already the thread's last error.
bool ShouldFail(Operation operation, std::wstring_view path = {});

// The error a failing rule carries, for calls that return codes instead of
// setting the last error (the registry). Pauses as ShouldFail does.
std::optional<DWORD> FailureFor(Operation operation, std::wstring_view path = {});

// The rules of a text in INSTALLER_FAULTS's form; malformed ones are left out.
std::vector<Rule> ParseRules(std::string_view text);

std::optional<Operation> OperationFromName(std::string_view name);
std::string_view OperationName(Operation operation);

}  // namespace platform::faults
