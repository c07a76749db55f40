// Starting programs: the Windows command line is split by the Windows
// rules, the program and current folder are mapped to host paths, and the
// child gets its exact command line and the machine through its
// environment.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/path.h"
#include "platform/posix/access_enforce.h"
#include "platform/posix/access_token.h"
#include "platform/posix/host_error.h"
#include "platform/posix/image_lock.h"
#include "platform/posix/unique_fd.h"
#include "platform/posix/hostpath.h"
#include "platform/posix/machine.h"
#include "platform/posix/process_internal.h"
#include "platform/process.h"
#include "platform/text.h"

extern char** environ;

namespace platform {

namespace {

namespace fs = std::filesystem;

bool Fail(DWORD error) {
    SetLastError(error);
    return false;
}

bool HasExtension(std::wstring_view program) {
    const auto slash = program.find_last_of(L"\\/");
    const auto name = slash == std::wstring_view::npos ? program : program.substr(slash + 1);
    return name.find(L'.') != std::wstring_view::npos;
}

// The host file of the program, as the system finds it: the name as given,
// or with ".exe" added when it has no extension.
bool ResolveProgram(std::wstring_view program, fs::path& host) {
    if (program.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    std::vector<std::wstring> candidates{std::wstring(program)};
    if (!HasExtension(program)) candidates.push_back(std::wstring(program) + L".exe");
    DWORD error = ERROR_FILE_NOT_FOUND;
    for (const auto& candidate : candidates) {
        const auto mapped = posix::ToHostPath(candidate);
        if (mapped.error != ERROR_SUCCESS) {
            error = mapped.error;
            continue;
        }
        std::error_code ec;
        const auto status = fs::status(mapped.path, ec);
        if (fs::is_regular_file(status)) {
            host = mapped.path;
            return true;
        }
        if (fs::is_directory(status)) return Fail(ERROR_ACCESS_DENIED);
        error = fs::is_directory(mapped.path.parent_path(), ec) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    }
    return Fail(error);
}

bool ResolveFolder(const wchar_t* folder, fs::path& host) {
    if (folder == nullptr) return true;
    const auto mapped = posix::ToHostPath(folder);
    std::error_code ec;
    if (mapped.error != ERROR_SUCCESS || !fs::is_directory(mapped.path, ec)) return Fail(ERROR_DIRECTORY);
    host = mapped.path;
    return true;
}

bool HasName(const char* entry, std::string_view name) {
    return std::strncmp(entry, name.data(), name.size()) == 0 && entry[name.size()] == '=';
}

// The caller's environment with the machine in use and the command line. A
// standard user's token passes to the child whatever the environment says.
std::vector<std::string> ChildEnvironment(std::wstring_view commandLine) {
    const std::string token = posix::security::TokenForChild();
    std::vector<std::string> env;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        if (HasName(*entry, "INSTALLER_MACHINE") || HasName(*entry, posix::kCommandLineVariable)) continue;
        if (!token.empty() && HasName(*entry, "INSTALLER_TOKEN")) continue;
        env.emplace_back(*entry);
    }
    if (!token.empty()) env.push_back("INSTALLER_TOKEN=" + token);
    env.push_back("INSTALLER_MACHINE=" + posix::MachineDirectory().string());
    env.push_back(std::string(posix::kCommandLineVariable) + "=" + WideToUtf8(commandLine));
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

DWORD SpawnError(int error) {
    switch (error) {
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    default: return posix::ErrorFromErrno(error);
    }
}

// Starts the child with the signal state of a new program.
bool Spawn(const fs::path& program, std::vector<std::string>& argv, std::vector<std::string>& env,
           const fs::path& folder, pid_t* pid) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    // The child keeps its program open as an image in use until it ends
    // (dup2 onto itself lets the descriptor survive the exec).
    const posix::UniqueFd image(::open(program.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (image.valid() && posix::HoldImage(image.get())) {
        posix_spawn_file_actions_adddup2(&actions, image.get(), image.get());
    }
    sigset_t signals;
    sigemptyset(&signals);
    posix_spawnattr_setsigmask(&attributes, &signals);
    sigfillset(&signals);
    posix_spawnattr_setsigdefault(&attributes, &signals);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    auto args = Pointers(argv);
    auto vars = Pointers(env);
    const int error = ::posix_spawn(pid, program.c_str(), &actions, &attributes, args.data(), vars.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return Fail(SpawnError(error));
    return true;
}

}  // namespace

bool CreateProcessW(const wchar_t* applicationName, const wchar_t* commandLine, DWORD /*creationFlags*/,
                    const wchar_t* currentDirectory, const STARTUPINFOW* /*startupInfo*/,
                    PROCESS_INFORMATION* processInformation) {
    if (processInformation == nullptr || (applicationName == nullptr && commandLine == nullptr)) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // Without a command line the program's name is the whole command line.
    const std::wstring line = commandLine != nullptr ? commandLine : applicationName;
    const auto args = posix::SplitArguments(line);
    const std::wstring program = applicationName != nullptr ? applicationName : (args.empty() ? L"" : args[0]);
    if (faults::ShouldFail(faults::Operation::ProcessStart, program)) return false;

    fs::path host;
    fs::path folder;
    if (!ResolveProgram(program, host)) return false;
    if (!posix::files::MayExecute(host)) return false;
    if (!ResolveFolder(currentDirectory, folder)) return false;

    std::vector<std::string> argv{host.string()};
    for (std::size_t i = 1; i < args.size(); ++i) argv.push_back(WideToUtf8(args[i]));
    auto env = ChildEnvironment(line);
    pid_t pid = 0;
    if (!Spawn(host, argv, env, folder, &pid)) return false;

    auto child = std::make_shared<posix::ChildProcess>(pid);
    processInformation->hProcess = new posix::ProcessHandle(child);
    processInformation->hThread = new posix::ProcessHandle(child);
    processInformation->dwProcessId = static_cast<DWORD>(pid);
    processInformation->dwThreadId = static_cast<DWORD>(pid);
    SetLastError(ERROR_SUCCESS);
    return true;
}

}  // namespace platform
