// The lists, written as on a current Windows 10/11 (icacls shows the same):
//   C:\                 TrustedInstaller owns; Administrators and SYSTEM
//                       full, Users read and execute, everywhere;
//                       Authenticated Users may add folders to the root and
//                       modify what lies below (inherit-only), so a folder a
//                       user makes in C:\ is theirs to change.
//   Program Files, Program Files (x86) and its Common Files, Windows,
//   System32, SysWOW64  TrustedInstaller owns and has full control;
//                       SYSTEM and Administrators modify on the folder and
//                       full below; Users read and execute; CREATOR OWNER
//                       full below. No one but TrustedInstaller may change
//                       the folder's own list.
//   ProgramData         SYSTEM owns; Users may create files and folders
//                       (CI), which CREATOR OWNER makes theirs.
//   ProgramData\Microsoft (the all-users Start menu below it) hardened:
//                       SYSTEM and Administrators full, Users and Everyone
//                       read and execute.
//   Users               read for everyone; each profile its user's (owner
//                       and full control), SYSTEM's and Administrators'.
//   Users\Public        INTERACTIVE, SERVICE and BATCH read; in Documents
//                       they may also create, and own what they create;
//                       Desktop is read-only to them.
//   Windows\Temp        Users may create files and folders and traverse
//                       (CI: every folder below too), but neither list the
//                       folder nor touch others' entries; CREATOR OWNER full.

#include "platform/posix/security_defaults.h"

#include <sys/stat.h>

#include <string_view>
#include <vector>

#include "platform/posix/access_check.h"
#include "platform/posix/security_accounts.h"
#include "platform/posix/security_store.h"

namespace platform::posix::security {

namespace fs = std::filesystem;

namespace {

constexpr BYTE kOi = OBJECT_INHERIT_ACE;
constexpr BYTE kCi = CONTAINER_INHERIT_ACE;
constexpr BYTE kIo = INHERIT_ONLY_ACE;
constexpr DWORD kFull = FILE_ALL_ACCESS;
constexpr DWORD kModify = 0x001301BF;
constexpr DWORD kReadExecute = 0x001200A9;
constexpr DWORD kAddFile = kFileWriteData;
constexpr DWORD kAddFolder = kFileAppendData;
constexpr DWORD kWriteEa = kFileWriteEa;
constexpr DWORD kTraverse = kFileExecute;
constexpr DWORD kWriteAttributes = kFileWriteAttributes;
constexpr DWORD kSynchronize = 0x00100000;

// An entry of a default list; who is an SDDL alias, or TI (TrustedInstaller),
// BT (BATCH) or USER (the profile's user).
struct Entry {
    BYTE flags;
    DWORD mask;
    std::string_view who;
};

struct Place {
    std::string_view path;  // below C:\, with '/' between names; <user> for the profile
    std::string_view owner;
    std::vector<Entry> entries;
};

const std::vector<Entry>& SystemFolderEntries() {
    static const std::vector<Entry> entries{
        {0, kFull, "TI"},
        {kCi | kIo, kGenericAll, "TI"},
        {0, kModify, "SY"},
        {kOi | kCi | kIo, kGenericAll, "SY"},
        {0, kModify, "BA"},
        {kOi | kCi | kIo, kGenericAll, "BA"},
        {0, kReadExecute, "BU"},
        {kOi | kCi | kIo, kGenericRead | kGenericExecute, "BU"},
        {kOi | kCi | kIo, kGenericAll, "CO"},
    };
    return entries;
}

const std::vector<Entry>& PublicEntries(bool mayCreate) {
    static const auto make = [](bool create) {
        std::vector<Entry> entries{{kOi | kCi, kFull, "SY"}, {kOi | kCi, kFull, "BA"}};
        if (create) entries.push_back({kOi | kCi | kIo, kGenericAll, "CO"});
        for (const char* who : {"IU", "SU", "BT"}) {
            entries.push_back({kOi | kCi, kReadExecute, who});
            if (create) entries.push_back({kCi, kAddFile | kAddFolder, who});
        }
        return entries;
    };
    static const std::vector<Entry> readOnly = make(false);
    static const std::vector<Entry> creating = make(true);
    return mayCreate ? creating : readOnly;
}

const std::vector<Place>& Places() {
    static const std::vector<Place> places{
        {"", "TI",
         {{kOi | kCi, kFull, "BA"},
          {kOi | kCi, kFull, "SY"},
          {kOi | kCi, kReadExecute, "BU"},
          {kOi | kCi | kIo, DELETE | kGenericExecute | kGenericWrite | kGenericRead, "AU"},
          {0, kAddFolder, "AU"}}},
        {"Program Files", "TI", SystemFolderEntries()},
        {"Program Files (x86)", "TI", SystemFolderEntries()},
        {"Program Files (x86)/Common Files", "TI", SystemFolderEntries()},
        {"Windows", "TI", SystemFolderEntries()},
        {"Windows/System32", "TI", SystemFolderEntries()},
        {"Windows/SysWOW64", "TI", SystemFolderEntries()},
        {"Windows/Temp", "SY",
         {{kCi, kSynchronize | kAddFile | kAddFolder | kTraverse, "BU"},
          {0, kFull, "BA"},
          {kOi | kCi | kIo, kGenericAll, "BA"},
          {0, kFull, "SY"},
          {kOi | kCi | kIo, kGenericAll, "SY"},
          {kOi | kCi | kIo, kGenericAll, "CO"}}},
        {"ProgramData", "SY",
         {{kOi | kCi, kFull, "SY"},
          {kOi | kCi, kFull, "BA"},
          {kOi | kCi | kIo, kGenericAll, "CO"},
          {kOi | kCi, kReadExecute, "BU"},
          {kCi, kAddFile | kAddFolder | kWriteEa | kWriteAttributes, "BU"}}},
        {"ProgramData/Microsoft", "SY",
         {{kOi | kCi, kFull, "SY"},
          {kOi | kCi, kFull, "BA"},
          {kOi | kCi, kReadExecute, "BU"},
          {kOi | kCi, kReadExecute, "WD"}}},
        {"Users", "SY",
         {{kOi | kCi, kFull, "SY"},
          {kOi | kCi, kFull, "BA"},
          {0, kReadExecute, "BU"},
          {kOi | kCi | kIo, kGenericRead | kGenericExecute, "BU"},
          {0, kReadExecute, "WD"},
          {kOi | kCi | kIo, kGenericRead | kGenericExecute, "WD"}}},
        {"Users/<user>", "USER", {{kOi | kCi, kFull, "SY"}, {kOi | kCi, kFull, "BA"}, {kOi | kCi, kFull, "USER"}}},
        {"Users/Public", "SY", PublicEntries(false)},
        {"Users/Public/Documents", "SY", PublicEntries(true)},
        {"Users/Public/Desktop", "SY", PublicEntries(false)},
    };
    return places;
}

Bytes SidOf(std::string_view who) {
    if (who == "TI") return TrustedInstallerSid();
    if (who == "BT") return BatchSid();
    if (who == "USER") return MachineUserSid();
    return SidOfAlias(who);
}

Descriptor DescriptorOf(const Place& place) {
    std::vector<Bytes> aces;
    for (const auto& entry : place.entries) {
        aces.push_back(MakeAce(ACCESS_ALLOWED_ACE_TYPE, entry.flags, entry.mask, SidOf(entry.who)));
    }
    Descriptor descriptor;
    descriptor.control = SE_DACL_PRESENT | SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED;
    descriptor.owner = SidOf(place.owner);
    descriptor.dacl = MakeAcl(ACL_REVISION, aces);
    return descriptor;
}

fs::path HostOf(const fs::path& driveC, std::string_view path, const std::string& userName) {
    std::string relative(path);
    if (const auto at = relative.find("<user>"); at != std::string::npos) relative.replace(at, 6, userName);
    return relative.empty() ? driveC : driveC / relative;
}

}  // namespace

void ApplySystemFolderLists(const fs::path& driveC, const std::string& userName, bool reset) {
    for (const auto& place : Places()) {
        const fs::path host = HostOf(driveC, place.path, userName);
        struct stat st {};
        const bool existed = ::lstat(host.c_str(), &st) == 0;
        if (!existed) CreateFoldersInheriting(driveC, host, false);
        if (existed && !reset) continue;
        WriteStored(host, ToSelfRelative(DescriptorOf(place)));
    }
}

}  // namespace platform::posix::security
