// Carpentix.exe: the product's main program as far as the installer and the
// uninstaller meet it. It counts itself in the instance counter it shares
// with them for as long as it runs; started with "/Register /Background"
// (the installer's registration run) it registers its file types, keeps the
// command line it was given beside them, and ends with -10; otherwise it runs until it is asked to close, by SIGTERM or
// SIGINT or by the file "Carpentix.close" appearing in its own folder.

#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/associations.h"
#include "app/executable_name.h"
#include "app/instance_counter.h"
#include "app/version_info.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/library_search.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/text.h"

namespace {

// The exit code the installer's registration run waits for.
constexpr int kRegistrationExitCode = -10;
// What a program that could not even start its work reports.
constexpr int kStartFailureExitCode = 1;
constexpr std::wstring_view kCloseFileName = L"Carpentix.close";
constexpr auto kCloseRequestPollInterval = std::chrono::milliseconds(100);

volatile std::sig_atomic_t closeSignalReceived = 0;

void OnCloseSignal(int) { closeSignalReceived = 1; }

struct Options {
    bool registerTypes = false;  // "/Register"
    bool background = false;     // "/Background"
    bool verbose = false;        // "/Verbose": say what happens on standard output

    // The installer's registration run: both switches, in any order and
    // beside any others (an update adds "/update=<version>").
    bool IsRegistrationRun() const { return registerTypes && background; }
};

Options ParseOptions(const std::vector<std::wstring>& arguments) {
    Options options;
    for (const std::wstring& argument : arguments) {
        if (platform::EqualsIgnoreCase(argument, L"/Register")) options.registerTypes = true;
        if (platform::EqualsIgnoreCase(argument, L"/Background")) options.background = true;
        if (platform::EqualsIgnoreCase(argument, L"/Verbose")) options.verbose = true;
    }
    return options;
}

// The arguments after the program's own name.
std::vector<std::wstring> Arguments() {
    std::vector<std::wstring> arguments = platform::SplitCommandLine(platform::GetCommandLineW());
    if (!arguments.empty()) arguments.erase(arguments.begin());
    return arguments;
}

void Say(const Options& options, const std::wstring& line) {
    if (!options.verbose) return;
    const std::string text = platform::WideToUtf8(line);
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// The folder of the running executable; empty when the system cannot name it.
std::wstring OwnFolder() {
    std::wstring path = app::ExecutablePath();
    const std::size_t separator = path.find_last_of(L"\\/");
    if (separator == std::wstring::npos) return {};
    path.resize(separator);
    return path;
}

bool FileExists(const std::wstring& path) {
    return platform::GetFileAttributesW(path.c_str()) != platform::INVALID_FILE_ATTRIBUTES;
}

// The value, below the program identifier, that holds the command line of the
// registration run that wrote the associations: it goes when they go.
constexpr const wchar_t* kLastCommandLineValue = L"LastCommandLine";
constexpr std::wstring_view kProjectDescription = L"Carpentix Project";

// Sets the default value (name null) or a named text value of
// HKEY_CLASSES_ROOT\key, creating the key.
bool SetClassesText(const std::wstring& key, const wchar_t* name, const std::wstring& text) {
    platform::HKEY handle = nullptr;
    if (platform::RegCreateKeyExW(platform::HKEY_CLASSES_ROOT, key.c_str(), platform::REG_OPTION_NON_VOLATILE,
                                  platform::KEY_WRITE, &handle, nullptr) != platform::ERROR_SUCCESS) {
        return false;
    }
    const std::vector<std::byte> bytes = platform::WideToUtf16LeBytes(text, true);
    const bool written = platform::RegSetValueExW(handle, name, platform::REG_SZ,
                                                  reinterpret_cast<const platform::BYTE*>(bytes.data()),
                                                  static_cast<platform::DWORD>(bytes.size())) == platform::ERROR_SUCCESS;
    platform::RegCloseKey(handle);
    return written;
}

// The product's file types under HKEY_CLASSES_ROOT, exactly the keys of
// app/associations.h, which the uninstaller removes: a project file opens
// with this program, its path quoted in the command so that a folder with
// spaces cannot be taken for a shorter program.
bool RegisterFileAssociations(const std::wstring& program, const std::wstring& commandLine) {
    const std::wstring progId(app::kProjectProgId);
    bool written = SetClassesText(std::wstring(app::kProjectExtension), nullptr, progId);
    written = SetClassesText(progId, nullptr, std::wstring(kProjectDescription)) && written;
    written = SetClassesText(progId, kLastCommandLineValue, commandLine) && written;
    written = SetClassesText(progId + L"\\DefaultIcon", nullptr, program + L",0") && written;
    written = SetClassesText(progId + L"\\shell\\open\\command", nullptr, L"\"" + program + L"\" \"%1\"") && written;
    return written;
}

bool CloseRequested(const std::wstring& closeFile) {
    return closeSignalReceived != 0 || (!closeFile.empty() && FileExists(closeFile));
}

// Where a request to close is left for the program: "Carpentix.close" in its
// own folder; empty when the folder cannot be named (signals still work).
std::wstring CloseFilePath() {
    const std::wstring folder = OwnFolder();
    return folder.empty() ? std::wstring() : platform::JoinPath(folder, kCloseFileName);
}

int RunUntilClosed(const Options& options, app::InstanceCounter& counter, const std::wstring& closeFile) {
    Say(options, L"running; instances: " + std::to_wstring(counter.CountRunning()) + L"; close file: " +
                     (closeFile.empty() ? std::wstring(L"(none)") : closeFile));
    while (!CloseRequested(closeFile)) std::this_thread::sleep_for(kCloseRequestPollInterval);

    // The request is consumed, so that it leaves no trace in the program's
    // folder and does not stop the next start.
    if (!closeFile.empty()) platform::DeleteFileW(closeFile.c_str());
    Say(options, closeSignalReceived != 0 ? L"closing: signal" : L"closing: close file");
    return 0;
}

int RegistrationRun(const Options& options) {
    app::InstanceCounter counter;
    Say(options, app::ApplicationIdentity() + L": registered units " + std::to_wstring(counter.unitsAdded()));
    const std::wstring program = app::ExecutablePath();
    const bool registered = !program.empty() && RegisterFileAssociations(program, platform::GetCommandLineW());
    Say(options, registered ? L"file associations: OK" : L"file associations: Failed");
    return kRegistrationExitCode;
}

int OrdinaryRun(const Options& options) {
    const std::wstring closeFile = CloseFilePath();
    // A request nobody obeyed belongs to an earlier run, not to this one. It
    // goes before the program is counted: whoever sees it counted may ask
    // it to close and must not have that request swept away.
    if (!closeFile.empty()) platform::DeleteFileW(closeFile.c_str());

    app::InstanceCounter counter;
    Say(options, app::ApplicationIdentity() + L": registered units " + std::to_wstring(counter.unitsAdded()));
    return RunUntilClosed(options, counter, closeFile);
}

int Run() {
    // Handlers first: a close request must never find the program
    // registered in the counter but unable to take its unit back.
    std::signal(SIGTERM, OnCloseSignal);
    std::signal(SIGINT, OnCloseSignal);

    const Options options = ParseOptions(Arguments());
    return options.IsRegistrationRun() ? RegistrationRun(options) : OrdinaryRun(options);
}

}  // namespace

int main() {
    platform::LimitLibrarySearchToSystemFolder();
    try {
        return Run();
    } catch (const std::exception&) {
        return kStartFailureExitCode;
    }
}
