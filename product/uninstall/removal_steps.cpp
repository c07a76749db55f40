/*
 * Maps the Win32 error codes of file, folder and registry operations onto step outcomes through
 * FromError, so each step reports Done, AlreadyGone, Kept, AtRestart or Failed with the code it
 * met. InUse and DeleteAtRestart work as a pair: a caller schedules a deletion that failed with
 * access denied or a sharing violation for the next restart.
 */
#include "product/uninstall/removal_steps.h"

#include <string_view>

#include "app/identity.h"
#include "journal/undo.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/shell.h"

namespace uninstall {

namespace {

// Below HKEY_LOCAL_MACHINE: the maker's key, which holds the program location value.
constexpr std::wstring_view kMakerKeyPath = L"Software\\Quillon";

// Both codes count as already gone: a missing file gives the first, and a missing folder along the
// path gives the second.
bool IsNotFound(platform::DWORD error) {
    return error == platform::ERROR_FILE_NOT_FOUND || error == platform::ERROR_PATH_NOT_FOUND;
}

// Registry calls return their error as a LONG, and the cast lets registry steps share the file
// steps' mapping; for example, a missing key gives ERROR_FILE_NOT_FOUND and becomes AlreadyGone.
StepResult FromRegistryResult(platform::LONG result) { return FromError(static_cast<platform::DWORD>(result)); }

StepResult DeleteValue(platform::HKEY root, const std::wstring& subKey, const std::wstring& name) {
    platform::HKEY key = nullptr;
    const platform::LONG opened = platform::RegOpenKeyExW(root, subKey.c_str(), 0, platform::KEY_SET_VALUE, &key);
    if (opened != platform::ERROR_SUCCESS) return FromRegistryResult(opened);
    const platform::LONG deleted = platform::RegDeleteValueW(key, name.c_str());
    // The handle is closed before the result is mapped, whatever the deletion returned.
    platform::RegCloseKey(key);
    return FromRegistryResult(deleted);
}

// Deletes root\subKey when it holds neither values nor subkeys: what others
// put there stays.
StepResult DeleteKeyIfEmpty(platform::HKEY root, const std::wstring& subKey) {
    platform::HKEY key = nullptr;
    const platform::LONG opened = platform::RegOpenKeyExW(root, subKey.c_str(), 0, platform::KEY_READ, &key);
    if (opened != platform::ERROR_SUCCESS) return FromRegistryResult(opened);
    platform::DWORD subKeys = 0;
    platform::DWORD values = 0;
    const platform::LONG counted = platform::RegQueryInfoKeyW(key, &subKeys, &values);
    platform::RegCloseKey(key);
    if (counted != platform::ERROR_SUCCESS) return FromRegistryResult(counted);
    // Any subkey or value, whoever put it there, keeps the key; this is reported as Kept with
    // ERROR_SUCCESS, not as a failure.
    if (subKeys != 0 || values != 0) return {Outcome::Kept, platform::ERROR_SUCCESS};
    // RegDeleteKeyW only deletes a key without subkeys, which the count above has just confirmed.
    return FromRegistryResult(platform::RegDeleteKeyW(root, subKey.c_str()));
}

}  // namespace

StepResult FromError(platform::DWORD error) {
    if (error == platform::ERROR_SUCCESS) return {Outcome::Done, error};
    if (IsNotFound(error)) return {Outcome::AlreadyGone, error};
    return {Outcome::Failed, error};
}

StepResult DeleteFile(const std::wstring& path) { return FromError(journal::DeleteFileClearingReadOnly(path)); }

// The shell is told of every folder that goes, as it was of every folder made.
StepResult RemoveFolder(const std::wstring& path) {
    const platform::DWORD error = journal::RemoveFolderIfEmpty(path);
    if (error == platform::ERROR_SUCCESS) {
        platform::SHChangeNotify(platform::SHCNE_RMDIR, platform::SHCNF_PATHW, path.c_str(), nullptr);
    }
    // A folder that still holds entries is Kept rather than Failed, and the shell is notified only
    // when the removal succeeded.
    if (error == platform::ERROR_DIR_NOT_EMPTY) return {Outcome::Kept, error};
    return FromError(error);
}

bool InUse(StepResult result) {
    return result.outcome == Outcome::Failed &&
           (result.error == platform::ERROR_ACCESS_DENIED || result.error == platform::ERROR_SHARING_VIOLATION);
}

StepResult DeleteAtRestart(const std::wstring& path) {
    // A null target with this flag asks the system to delete the path when it next starts; nothing
    // is removed now.
    if (platform::MoveFileExW(path.c_str(), nullptr, platform::MOVEFILE_DELAY_UNTIL_REBOOT)) {
        return {Outcome::AtRestart, platform::ERROR_SUCCESS};
    }
    return {Outcome::Failed, platform::GetLastError()};
}

void RemoveProgramLocation(Report& report) {
    const std::wstring makerKey(kMakerKeyPath);
    const std::wstring valueName = app::ProductKeyName() + L" Path";
    report.Step(L"delete value HKEY_LOCAL_MACHINE\\" + makerKey + L"\\" + valueName,
                DeleteValue(platform::HKEY_LOCAL_MACHINE, makerKey, valueName));
    // This runs after the value's deletion so the emptiness check sees the key without that value;
    // a key still holding anything else is Kept.
    report.Step(L"delete key HKEY_LOCAL_MACHINE\\" + makerKey,
                DeleteKeyIfEmpty(platform::HKEY_LOCAL_MACHINE, makerKey));
}

}  // namespace uninstall
