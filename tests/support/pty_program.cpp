#include "tests/support/pty_program.h"

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace testing_support {

PtyProgram::PtyProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                       const std::map<std::string, std::string>& environment, int columns, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(columns);
    size.ws_row = static_cast<unsigned short>(rows);
    const pid_t pid = ::forkpty(&master_, nullptr, nullptr, &size);
    if (pid < 0) return;
    if (pid == 0) {
        for (const auto& [name, value] : environment) {
            if (value.empty()) ::unsetenv(name.c_str());
            else ::setenv(name.c_str(), value.c_str(), 1);
        }
        std::vector<std::string> args{program.string()};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(args[0].c_str(), argv.data());
        ::_exit(127);
    }
    pid_ = pid;
}

PtyProgram::~PtyProgram() {
    if (pid_ > 0 && !ended_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (master_ >= 0) ::close(master_);
}

void PtyProgram::Type(const std::string& keys) {
    if (master_ < 0) return;
    std::size_t done = 0;
    while (done < keys.size()) {
        const ssize_t written = ::write(master_, keys.data() + done, keys.size() - done);
        if (written <= 0) return;
        done += static_cast<std::size_t>(written);
    }
}

bool PtyProgram::ReadSome(std::chrono::milliseconds timeout) {
    if (master_ < 0) return false;
    pollfd waiting{master_, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(timeout.count())) <= 0) return true;
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    // EIO: the program's side of the terminal is closed, it has ended.
    if (got <= 0) return false;
    shown_.append(buffer, static_cast<std::size_t>(got));
    return true;
}

bool PtyProgram::WaitFor(const std::string& text, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        const std::size_t found = shown_.find(text, consumed_);
        if (found != std::string::npos) {
            consumed_ = found + text.size();
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !ReadSome(std::min(left, std::chrono::milliseconds(100)))) {
            return shown_.find(text, consumed_) != std::string::npos;
        }
    }
}

void PtyProgram::CloseTerminal() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void PtyProgram::Signal(int signal) {
    if (pid_ > 0 && !ended_) ::kill(pid_, signal);
}

std::optional<int> PtyProgram::Wait(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!ended_ && pid_ > 0) {
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            ended_ = true;
            if (WIFEXITED(status)) exitCode_ = WEXITSTATUS(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        // Keep reading, so a program that writes is never stuck on a full
        // terminal.
        if (!ReadSome(std::chrono::milliseconds(50))) ::usleep(20000);
    }
    while (ReadSome(std::chrono::milliseconds(0)) && master_ >= 0) {
        pollfd waiting{master_, POLLIN, 0};
        if (::poll(&waiting, 1, 0) <= 0) break;
    }
    return exitCode_;
}

}  // namespace testing_support
