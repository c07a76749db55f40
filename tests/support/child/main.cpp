// A small program for the process-level tests of the system layer. It runs
// one command given on its command line and ends:
//   exit N                         returns N from main
//   exit-process N                 ends through ExitProcess(N)
//   crash                          aborts
//   sleep MS                       sleeps, exits 0
//   hold-mutex NAME MS READY       takes the named mutex, writes READY, holds
//                                  it MS ms, releases it; exits 0, or 2 when
//                                  the mutex was abandoned, 1 on failure
//   crash-holding-mutex NAME READY takes the named mutex, writes READY, aborts
//   semaphore-add NAME MS READY    adds one unit to the named semaphore
//                                  (maximum 100), writes READY, keeps its
//                                  handle MS ms; exits with the count before
//   print-command-line FILE        writes GetCommandLineW to FILE (UTF-8)
//   write-cwd FILE                 writes the current folder to FILE
//   make-folder FOLDER             creates FOLDER through the layer (where
//                                  fault rules apply); exits 0, or with the
//                                  last error
//   console-report                 prints, a line each, the console mode of
//                                  standard input, output and error ("in ok
//                                  207", "out fail 6"), the answer to turning
//                                  escape processing on ("vt ok", "vt fail 87")
//                                  and the window size ("size 80x24")
//   console-read MODE N            sets the input mode (hex), writes
//                                  "ready \u00fc", then N times waits for input
//                                  and writes what one read gave, in hex
//                                  ("read 1b 5b 41"); exits 0, or with the
//                                  last error of a failed call (98: the wait
//                                  timed out)
//   console-ctrl ANSWER MODE       adds a control routine that writes "event
//                                  N" and answers ANSWER (1 or 0; "none": no
//                                  routine), then does console-read MODE 1
// FILE and READY are Windows paths of the machine; READY appears at once,
// complete, so a test can wait for it.
//
// Copied beside a file "stand-in" that holds an exit code, it stands in for
// a program the code under test starts with arguments of its own: it writes
// its command line to "command-line" and its current folder to "folder" in
// that folder, makes "started", waits while "hold" lies there, and ends
// with the code (through ExitProcess, so -10 is -10 on every system).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/module.h"
#include "platform/path.h"
#include "platform/process.h"
#include "platform/resources.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "tests/support/machine_paths.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& windowsPath, const std::wstring& text) {
    const fs::path host = testing_support::HostPathOf(platform::Utf8ToWide(windowsPath));
    const fs::path partial = host.string() + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        out << platform::WideToUtf8(text);
    }
    fs::rename(partial, host);
}

void Sleep(const std::string& ms) { std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(ms))); }

int HoldMutex(const std::string& name, const std::string& ms, const std::string& ready) {
    platform::UniqueHandle mutex(platform::CreateMutexW(nullptr, false, platform::Utf8ToWide(name).c_str()));
    if (!mutex) return 1;
    const platform::DWORD result = platform::WaitForSingleObject(mutex.get(), platform::INFINITE);
    if (result != platform::WAIT_OBJECT_0 && result != platform::WAIT_ABANDONED) return 1;
    WriteText(ready, L"taken");
    Sleep(ms);
    if (!platform::ReleaseMutex(mutex.get())) return 1;
    return result == platform::WAIT_ABANDONED ? 2 : 0;
}

int CrashHoldingMutex(const std::string& name, const std::string& ready) {
    platform::HANDLE mutex = platform::CreateMutexW(nullptr, false, platform::Utf8ToWide(name).c_str());
    if (mutex == nullptr || platform::WaitForSingleObject(mutex, platform::INFINITE) == platform::WAIT_FAILED) {
        return 1;
    }
    WriteText(ready, L"taken");
    std::abort();
}

int SemaphoreAdd(const std::string& name, const std::string& ms, const std::string& ready) {
    platform::UniqueHandle semaphore(
        platform::CreateSemaphoreW(nullptr, 0, 100, platform::Utf8ToWide(name).c_str()));
    platform::LONG previous = -1;
    if (!semaphore || !platform::ReleaseSemaphore(semaphore.get(), 1, &previous)) return 255;
    WriteText(ready, std::to_wstring(previous));
    Sleep(ms);
    return previous;
}

std::string ConsoleModeReport(const char* name, platform::DWORD which) {
    platform::DWORD mode = 0;
    char line[64];
    if (platform::GetConsoleMode(platform::GetStdHandle(which), &mode)) {
        std::snprintf(line, sizeof line, "%s ok %x\n", name, static_cast<unsigned>(mode));
    } else {
        std::snprintf(line, sizeof line, "%s fail %u\n", name, static_cast<unsigned>(platform::GetLastError()));
    }
    return line;
}

int ConsoleReport() {
    std::string report = ConsoleModeReport("in", platform::STD_INPUT_HANDLE) +
                         ConsoleModeReport("out", platform::STD_OUTPUT_HANDLE) +
                         ConsoleModeReport("err", platform::STD_ERROR_HANDLE);
    platform::HANDLE output = platform::GetStdHandle(platform::STD_OUTPUT_HANDLE);
    platform::DWORD mode = platform::ENABLE_PROCESSED_OUTPUT;
    platform::GetConsoleMode(output, &mode);
    report += platform::SetConsoleMode(output, mode | platform::ENABLE_VIRTUAL_TERMINAL_PROCESSING)
                  ? "vt ok\n"
                  : "vt fail " + std::to_string(platform::GetLastError()) + "\n";
    platform::CONSOLE_SCREEN_BUFFER_INFO info;
    report += platform::GetConsoleScreenBufferInfo(output, &info)
                  ? "size " + std::to_string(info.srWindow.Right - info.srWindow.Left + 1) + "x" +
                        std::to_string(info.srWindow.Bottom - info.srWindow.Top + 1) + "\n"
                  : "size fail " + std::to_string(platform::GetLastError()) + "\n";
    std::fputs(report.c_str(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

bool ConsoleWrite(const std::wstring& text) {
    platform::DWORD written = 0;
    return platform::WriteConsoleW(platform::GetStdHandle(platform::STD_OUTPUT_HANDLE), text.data(),
                                   static_cast<platform::DWORD>(text.size()), &written, nullptr) &&
           written == text.size();
}

int ConsoleRead(const std::string& mode, const std::string& times) {
    platform::HANDLE input = platform::GetStdHandle(platform::STD_INPUT_HANDLE);
    if (!platform::SetConsoleMode(input, static_cast<platform::DWORD>(std::stoul(mode, nullptr, 16))) ||
        !ConsoleWrite(L"ready \u00fc\n")) {
        return static_cast<int>(platform::GetLastError());
    }
    for (int i = std::stoi(times); i > 0; --i) {
        if (platform::WaitForSingleObject(input, 10000) != platform::WAIT_OBJECT_0) return 98;
        wchar_t keys[64];
        platform::DWORD read = 0;
        if (!platform::ReadConsoleW(input, keys, 64, &read, nullptr)) {
            return static_cast<int>(platform::GetLastError());
        }
        std::wstring report = L"read";
        for (platform::DWORD k = 0; k < read; ++k) {
            wchar_t hex[16];
            std::swprintf(hex, 16, L" %x", static_cast<unsigned>(keys[k]));
            report += hex;
        }
        if (!ConsoleWrite(report + L"\n")) return static_cast<int>(platform::GetLastError());
    }
    return 0;
}

int g_ctrlAnswer = 0;

int OnControlEvent(platform::DWORD event) {
    ConsoleWrite(L"event " + std::to_wstring(event) + L"\n");
    return g_ctrlAnswer;
}

int ConsoleCtrl(const std::string& answer, const std::string& mode) {
    g_ctrlAnswer = answer == "1" ? 1 : 0;
    if (answer != "none" && !platform::SetConsoleCtrlHandler(OnControlEvent, true)) return 97;
    return ConsoleRead(mode, "1");
}

}  // namespace

// The folder of this program's file; empty when it cannot be named.
std::wstring OwnFolder() {
    wchar_t path[platform::MAX_PATH] = {};
    const platform::DWORD length = platform::GetModuleFileNameW(nullptr, path, platform::MAX_PATH);
    if (length == 0 || length >= platform::MAX_PATH) return {};
    const std::wstring file(path, length);
    const std::size_t separator = file.find_last_of(L"\\/");
    return separator == std::wstring::npos ? std::wstring() : file.substr(0, separator);
}

// The exit code the "stand-in" file beside the program holds; nullopt when
// there is none, and the program is the test child.
std::optional<long long> StandInExitCode() {
    const std::wstring folder = OwnFolder();
    if (folder.empty()) return std::nullopt;
    std::ifstream in(testing_support::HostPathOf(folder + L"\\stand-in"));
    long long code = 0;
    if (!(in >> code)) return std::nullopt;
    return code;
}

[[noreturn]] void StandIn(long long exitCode) {
    const std::wstring folder = platform::GetCurrentDirectory();
    const std::string here = platform::WideToUtf8(folder);
    WriteText(here + "\\command-line", platform::GetCommandLineW());
    WriteText(here + "\\folder", folder);
    WriteText(here + "\\started", L"");
    while (fs::exists(testing_support::HostPathOf(folder + L"\\hold"))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    platform::ExitProcess(static_cast<platform::UINT>(exitCode));
}

int main(int argc, char** argv) {
    if (const std::optional<long long> code = StandInExitCode()) StandIn(*code);
    const std::string command = argc > 1 ? argv[1] : "";
    auto arg = [&](int i) { return i < argc ? std::string(argv[i]) : std::string(); };
    if (command == "exit") return std::stoi(arg(2));
    if (command == "exit-process") platform::ExitProcess(static_cast<platform::UINT>(std::stoll(arg(2))));  // 32-bit long on Windows
    if (command == "crash") std::abort();
    if (command == "sleep") {
        Sleep(arg(2));
        return 0;
    }
    if (command == "hold-mutex") return HoldMutex(arg(2), arg(3), arg(4));
    if (command == "crash-holding-mutex") return CrashHoldingMutex(arg(2), arg(3));
    if (command == "semaphore-add") return SemaphoreAdd(arg(2), arg(3), arg(4));
    if (command == "print-command-line") {
        WriteText(arg(2), platform::GetCommandLineW());
        return 0;
    }
    if (command == "console-report") return ConsoleReport();
    if (command == "console-read") return ConsoleRead(arg(2), arg(3));
    if (command == "console-ctrl") return ConsoleCtrl(arg(2), arg(3));
    if (command == "write-cwd") {
        WriteText(arg(2), platform::GetCurrentDirectory());
        return 0;
    }
    if (command == "make-folder") {
        if (platform::CreateDirectoryW(platform::Utf8ToWide(arg(2)).c_str())) return 0;
        return static_cast<int>(platform::GetLastError());
    }
    return 100;
}
