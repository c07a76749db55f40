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
// FILE and READY are Windows paths of the machine; READY appears at once,
// complete, so a test can wait for it.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "platform/module.h"
#include "platform/path.h"
#include "platform/posix/hostpath.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/text.h"

namespace {

namespace fs = std::filesystem;

void WriteText(const std::string& windowsPath, const std::wstring& text) {
    const fs::path host = platform::posix::ToHostPath(platform::Utf8ToWide(windowsPath)).path;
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

}  // namespace

int main(int argc, char** argv) {
    const std::string command = argc > 1 ? argv[1] : "";
    auto arg = [&](int i) { return i < argc ? std::string(argv[i]) : std::string(); };
    if (command == "exit") return std::stoi(arg(2));
    if (command == "exit-process") platform::ExitProcess(static_cast<platform::UINT>(std::stol(arg(2))));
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
    if (command == "write-cwd") {
        WriteText(arg(2), platform::GetCurrentDirectory());
        return 0;
    }
    return 100;
}
