// machine as-user [--user=NAME] COMMAND ARGS: one file operation made with
// the standard user's token, checked as Windows checks it, so that a test or
// a script attacks with exactly the access that user has:
//   rename FROM TO        move or rename a file or folder (never replacing)
//   copy FROM TO          copy a file, replacing the target
//   write PATH TEXT       create or overwrite a file with the text
//   mkdir PATH            create a folder
//   delete PATH           delete a file or an empty folder
//   junction DIR TARGET   make the empty folder DIR a junction to TARGET
//                         (any user who may write DIR)
//   hardlink NEW EXISTING give EXISTING a second name NEW (where the user may
//                         create NEW and may write EXISTING's attributes, the
//                         rule of a current Windows)
// Prints nothing on success; "machine: as-user COMMAND: error N" and exit 1
// when the system refuses.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <map>
#include <string>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/posix/access_check.h"
#include "platform/posix/access_enforce.h"
#include "platform/posix/access_token.h"
#include "platform/posix/file_internal.h"
#include "platform/posix/host_error.h"
#include "platform/text.h"
#include "tools/machine/commands.h"

namespace machine_tool {

namespace {

namespace files = platform::posix::files;
using platform::DWORD;

constexpr const char* kUsage =
    "as-user [--user=NAME] rename|copy FROM TO | write PATH TEXT | mkdir PATH | delete PATH |\n"
    "       junction DIR TARGET | hardlink NEW EXISTING";

std::wstring Wide(const std::string& text) { return platform::Utf8ToWide(text); }

bool WriteText(const std::string& path, const std::string& text) {
    const platform::UniqueHandle file(platform::CreateFileW(Wide(path).c_str(), platform::GENERIC_WRITE, 0,
                                                            platform::CREATE_ALWAYS, platform::FILE_ATTRIBUTE_NORMAL));
    if (!file.valid()) return false;
    DWORD written = 0;
    return platform::WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written);
}

bool Delete(const std::string& path) {
    const DWORD attributes = platform::GetFileAttributesW(Wide(path).c_str());
    if (attributes == platform::INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0) return platform::RemoveDirectoryW(Wide(path).c_str());
    return platform::DeleteFileW(Wide(path).c_str());
}

bool HostFailure(int error) {
    platform::SetLastError(platform::posix::ErrorFromErrno(error));
    return false;
}

// A junction is a folder whose contents are elsewhere: on the machine, a host
// link in place of the empty folder, which the layer then refuses to follow.
bool Junction(const std::string& folder, const std::string& target) {
    const auto dir = files::Resolve(Wide(folder).c_str());
    const auto to = files::Resolve(Wide(target).c_str());
    if (!dir || !to) return false;
    const DWORD attributes = platform::GetFileAttributesW(Wide(folder).c_str());
    if (attributes == platform::INVALID_FILE_ATTRIBUTES) return false;
    if ((attributes & platform::FILE_ATTRIBUTE_DIRECTORY) == 0) {
        platform::SetLastError(platform::ERROR_DIRECTORY);
        return false;
    }
    if (!files::MayOpen(*dir, platform::posix::security::kFileWriteData |
                                  platform::posix::security::kFileWriteAttributes)) {
        return false;
    }
    if (::unlinkat(dir->place.folderFd(), dir->place.name.c_str(), AT_REMOVEDIR) != 0) return HostFailure(errno);
    if (::symlinkat(to->host.c_str(), dir->place.folderFd(), dir->place.name.c_str()) != 0) return HostFailure(errno);
    return true;
}

bool HardLink(const std::string& name, const std::string& existing) {
    const auto added = files::Resolve(Wide(name).c_str());
    const auto file = files::Resolve(Wide(existing).c_str());
    if (!added || !file) return false;
    if (!files::MayCreateIn(*added, false) ||
        !files::MayOpen(*file, platform::posix::security::kFileWriteAttributes)) {
        return false;
    }
    if (::linkat(file->place.folderFd(), file->place.name.c_str(), added->place.folderFd(), added->place.name.c_str(),
                 0) != 0) {
        return HostFailure(errno == EEXIST ? EEXIST : errno);
    }
    return true;
}

using Operation = std::function<bool(const std::string&, const std::string&)>;

struct Verb {
    std::size_t arguments;
    Operation run;
};

const std::map<std::string, Verb>& Verbs() {
    static const std::map<std::string, Verb> verbs{
        {"rename", {2, [](const auto& a, const auto& b) { return platform::MoveFileExW(Wide(a).c_str(), Wide(b).c_str(), 0); }}},
        {"copy", {2, [](const auto& a, const auto& b) { return platform::CopyFileW(Wide(a).c_str(), Wide(b).c_str(), false); }}},
        {"write", {2, WriteText}},
        {"mkdir", {1, [](const auto& a, const auto&) { return platform::CreateDirectoryW(Wide(a).c_str()); }}},
        {"delete", {1, [](const auto& a, const auto&) { return Delete(a); }}},
        {"junction", {2, Junction}},
        {"hardlink", {2, HardLink}},
    };
    return verbs;
}

}  // namespace

int RunAsUser(Args args) {
    std::string account;
    if (!args.empty() && args[0].rfind("--user=", 0) == 0) {
        account = args[0].substr(7);
        args = args.subspan(1);
    }
    if (args.empty()) return Usage(kUsage);
    const auto verb = Verbs().find(args[0]);
    if (verb == Verbs().end() || args.size() != verb->second.arguments + 1) return Usage(kUsage);
    platform::posix::security::LowerToStandardUser(account);
    const std::string first = args[1];
    const std::string second = args.size() > 2 ? args[2] : std::string();
    if (!verb->second.run(first, second)) {
        std::cerr << "machine: as-user " << args[0] << ": error " << platform::GetLastError() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace machine_tool
