// machine access: what a token may do to a file or folder, as the system's
// access check computes it from the stored owner and list.
//   machine access [--user[=NAME]|--admin] WINPATH
// prints one word a line: read, write, append, execute (files), read,
// execute, create-file, create-folder (folders: list, traverse, add), then
// delete and rename (by DELETE on the entry or FILE_DELETE_CHILD on its
// folder), write-dac, write-owner, and last "owner: NAME". The token is the
// machine's user unelevated unless --admin (the elevated administrator) or
// --user=NAME (another standard account).
//   machine access --writable-by-user[=NAME] WINPATH
// lists WINPATH and every entry below it that the standard user can change,
// replace or rename, directly or through a folder above it, one Windows path
// a line.
// A missing path says so and exits 1; a machine made before the default
// access lists says so and exits 3.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/access_check.h"
#include "platform/posix/hostpath.h"
#include "platform/posix/machine.h"
#include "platform/posix/security_accounts.h"
#include "platform/text.h"
#include "tools/machine/commands.h"

namespace machine_tool {

namespace {

namespace fs = std::filesystem;
namespace security = platform::posix::security;
using platform::DWORD;

constexpr const char* kUsage = "access [--user[=NAME]|--admin] WINPATH | access --writable-by-user[=NAME] WINPATH";
constexpr int kPredatesExitCode = 3;

// Rights that change an entry, its contents or its list.
constexpr DWORD kChangingRights = security::kFileWriteData | security::kFileAppendData | security::kFileWriteEa |
                                  security::kFileWriteAttributes | platform::DELETE | platform::WRITE_DAC |
                                  platform::WRITE_OWNER;

struct Options {
    bool listWritable = false;
    bool admin = false;
    std::string account;
    std::string path;
};

std::optional<Options> Parse(Args args) {
    Options options;
    for (const auto& arg : args) {
        if (arg == "--admin") {
            options.admin = true;
        } else if (arg == "--user" || arg.rfind("--user=", 0) == 0) {
            options.account = arg.size() > 7 ? arg.substr(7) : "";
        } else if (arg == "--writable-by-user" || arg.rfind("--writable-by-user=", 0) == 0) {
            options.listWritable = true;
            options.account = arg.size() > 19 ? arg.substr(19) : "";
        } else if (options.path.empty() && !arg.empty() && arg[0] != '-') {
            options.path = arg;
        } else {
            return std::nullopt;
        }
    }
    if (options.path.empty() || (options.admin && options.listWritable)) return std::nullopt;
    return options;
}

// Whether the token can add an entry somewhere on the volume of host: in the
// entry's own folder, the drive's root, or the profile it owns. A rename
// needs that as well as the right to take the old name away.
bool MayCreateOnVolume(const fs::path& host, const security::AccessToken& token) {
    const auto canAdd = [&](const fs::path& folder) {
        const auto access = security::AccessOf(folder, token);
        return access.exists && (access.own & (security::kFileWriteData | security::kFileAppendData)) != 0;
    };
    const auto drive = platform::posix::ToHostPath(L"C:\\");
    const std::string user = platform::posix::GetSetting("user.name").value_or("User");
    const auto profile = platform::posix::ToHostPath(platform::Utf8ToWide("C:\\Users\\" + user));
    return canAdd(host.parent_path()) || (drive.error == 0 && canAdd(drive.path)) ||
           (profile.error == 0 && canAdd(profile.path));
}

void PrintRights(const fs::path& host, const security::AccessToken& token) {
    const auto access = security::AccessOf(host, token);
    const auto has = [&](DWORD right) { return (access.own & right) == right; };
    std::vector<std::string> words;
    if (has(security::kFileReadData)) words.push_back("read");
    if (!access.directory && has(security::kFileWriteData)) words.push_back("write");
    if (!access.directory && has(security::kFileAppendData)) words.push_back("append");
    if (has(security::kFileExecute)) words.push_back("execute");
    if (access.MayDelete()) words.push_back("delete");
    if (access.MayDelete() && MayCreateOnVolume(host, token)) words.push_back("rename");
    if (has(platform::WRITE_DAC)) words.push_back("write-dac");
    if (has(platform::WRITE_OWNER)) words.push_back("write-owner");
    if (access.directory && has(security::kFileWriteData)) words.push_back("create-file");
    if (access.directory && has(security::kFileAppendData)) words.push_back("create-folder");
    for (const auto& word : words) std::cout << word << "\n";
    std::cout << "owner: " << security::AccountName(*access.owner) << "\n";
}

bool Changeable(const security::EntryAccess& access, bool renameable) {
    return (access.own & kChangingRights) != 0 || (access.MayDelete() && renameable);
}

// Whether a folder above the entry, up to the drive's root, can be renamed
// or replaced: then everything below it is the user's to swap.
bool AncestorMovable(const fs::path& host, const security::AccessToken& token, bool renameable) {
    fs::path folder = host;
    while (true) {
        const auto windows = platform::posix::ToWindowsPath(folder);
        // The drive's root ends the walk: the drive folder itself is no entry.
        if (!windows || windows->size() <= 3) return false;
        folder = folder.parent_path();
        const auto access = security::AccessOf(folder, token);
        if (access.MayDelete() && renameable) return true;
    }
}

void PrintWindowsPath(const fs::path& host) {
    if (const auto windows = platform::posix::ToWindowsPath(host)) std::cout << platform::WideToUtf8(*windows) << "\n";
}

void ListWritable(const fs::path& host, const security::AccessToken& token, bool renameable, bool movable) {
    const auto access = security::AccessOf(host, token);
    if (!access.exists) return;
    const bool listed = movable || Changeable(access, renameable);
    if (listed) PrintWindowsPath(host);
    // A link is no folder here (AccessOf does not follow it): never descended.
    if (!access.directory) return;
    std::error_code ec;
    std::vector<fs::path> children;
    for (const auto& entry : fs::directory_iterator(host, ec)) children.push_back(entry.path());
    std::sort(children.begin(), children.end());
    // A folder the user can move away takes everything below it along.
    const bool childrenMovable = movable || (access.MayDelete() && renameable);
    for (const auto& child : children) ListWritable(child, token, renameable, childrenMovable);
}

}  // namespace

int RunAccess(Args args) {
    const auto options = Parse(args);
    if (!options) return Usage(kUsage);
    if (!platform::posix::HasAccessModel()) {
        std::cerr << "machine: this machine predates the default access lists; "
                     "'machine init --reset-acls' gives it them\n";
        return kPredatesExitCode;
    }
    const auto mapped = platform::posix::ToHostPath(platform::Utf8ToWide(options->path));
    if (mapped.error != 0) {
        std::cerr << "machine: access " << options->path << ": error " << mapped.error << "\n";
        return 1;
    }
    const auto token = options->admin ? security::AdministratorToken() : security::StandardUserToken(options->account);
    if (!security::AccessOf(mapped.path, token).exists) {
        std::cerr << "machine: access " << options->path << ": no such file or folder\n";
        return 1;
    }
    if (!options->listWritable) {
        PrintRights(mapped.path, token);
        return 0;
    }
    const bool renameable = MayCreateOnVolume(mapped.path, token);
    ListWritable(mapped.path, token, renameable, AncestorMovable(mapped.path, token, renameable));
    return 0;
}

}  // namespace machine_tool
