#include "engine/registration_run.h"

#include <array>
#include <cwchar>
#include <iterator>
#include <optional>

#include "engine/registration.h"
#include "platform/handle.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/shell.h"
#include "platform/sync.h"

namespace engine {

namespace {

// Values of the system's own that the layer does not name yet.
constexpr platform::DWORD kHighPriorityClass = 0x00000080;
constexpr platform::UINT kNotifyFlush = 0x1000;

// The program's folder, where it runs; empty when the path names none.
std::wstring ProgramFolder(const std::wstring& program) {
    std::array<wchar_t, platform::MAX_PATH> buffer{};
    if (program.empty() || program.size() >= buffer.size()) return {};
    program.copy(buffer.data(), program.size());
    if (!platform::PathRemoveFileSpecW(buffer.data())) return {};
    return buffer.data();
}

// Starts the program and waits until it ends; its exit code, or nothing
// when it could not be started or waited for.
std::optional<platform::DWORD> RunToEnd(const std::wstring& commandLine, const std::wstring& folder) {
    // Never the installer's own folder: a program started there could load
    // whatever lies beside the installer.
    if (folder.empty()) return std::nullopt;
    const platform::STARTUPINFOW startup;
    platform::PROCESS_INFORMATION started;
    if (!platform::CreateProcessW(nullptr, commandLine.c_str(), kHighPriorityClass, folder.c_str(), &startup,
                                  &started)) {
        return std::nullopt;
    }
    const platform::UniqueHandle process(started.hProcess);
    const platform::UniqueHandle thread(started.hThread);
    if (platform::WaitForSingleObject(process.get(), platform::INFINITE) != platform::WAIT_OBJECT_0) {
        return std::nullopt;
    }
    platform::DWORD exitCode = 0;
    if (!platform::GetExitCodeProcess(process.get(), &exitCode)) return std::nullopt;
    return exitCode;
}

}  // namespace

std::wstring RegistrationCommandLine(const std::wstring& mainProgram, std::uint64_t installedFileVersion) {
    std::wstring commandLine = QuotedWhenSpaced(mainProgram) + L" /Register /Background";
    if (installedFileVersion != 0) {
        wchar_t version[17] = {};
        std::swprintf(version, std::size(version), L"%016llx", static_cast<unsigned long long>(installedFileVersion));
        commandLine += L" /update=";
        commandLine += version;
    }
    return commandLine;
}

bool RunRegistration(journal::CChangeJournal& journal, app::InstanceLock& instanceLock,
                     const std::wstring& mainProgram, std::uint64_t installedFileVersion) {
    journal.RecordAssociations();
    const std::wstring commandLine = RegistrationCommandLine(mainProgram, installedFileVersion);
    const std::wstring folder = ProgramFolder(mainProgram);

    // The product shares the lock's identity; it may take the lock while it
    // runs. The installer wants it back whatever the run gave.
    instanceLock.Release();
    const std::optional<platform::DWORD> exitCode = RunToEnd(commandLine, folder);
    instanceLock.TryTake();

    const bool succeeded = exitCode == kRegistrationSucceeded;
    journal.Commit(succeeded);
    if (succeeded) {
        platform::SHChangeNotify(platform::SHCNE_ASSOCCHANGED, platform::SHCNF_IDLIST | kNotifyFlush, nullptr,
                                 nullptr);
    }
    return succeeded;
}

}  // namespace engine
