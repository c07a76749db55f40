#include "tests/support/pty_program.h"

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

extern char** environ;

namespace testing_support {

namespace {

using namespace std::chrono_literals;

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

std::vector<std::string> Environment(const std::map<std::string, std::optional<std::string>>& changes) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string_view variable(*entry);
        if (!changes.contains(std::string(variable.substr(0, variable.find('='))))) environment.emplace_back(variable);
    }
    for (const auto& [name, value] : changes) {
        if (value) environment.push_back(name + "=" + *value);
    }
    return environment;
}

// After fork only what a signal handler may call: everything is made before.
[[noreturn]] void RunChild(int master, int slave, bool controlling, char** argv, char** envp) {
    ::setsid();
    if (controlling) ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, 0);
    ::dup2(slave, 1);
    ::dup2(slave, 2);
    ::close(master);
    if (slave > 2) ::close(slave);
    // Signals as a program started from a shell has them, whatever the test
    // runner does with its own.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    for (int number : {SIGINT, SIGQUIT, SIGHUP, SIGTERM, SIGPIPE}) ::sigaction(number, &byDefault, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

}  // namespace

PtyProgram::PtyProgram(const std::filesystem::path& program, const PtyOptions& options) {
    winsize size{};
    size.ws_col = options.columns;
    size.ws_row = options.rows;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    original_ = TerminalSettings();
    std::vector<std::string> arguments{program.string()};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    std::vector<std::string> environment = Environment(options.environment);
    std::vector<char*> argv = Pointers(arguments);
    std::vector<char*> envp = Pointers(environment);
    pid_ = ::fork();
    if (pid_ == 0) RunChild(master_, slave_, options.controlling, argv.data(), envp.data());
}

PtyProgram::~PtyProgram() {
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    CloseTerminal();
    if (slave_ >= 0) ::close(slave_);
}

void PtyProgram::Type(const std::string& bytes) { Type(std::vector<std::string>{bytes}); }

void PtyProgram::Type(const std::vector<std::string>& pieces) {
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) std::this_thread::sleep_for(2ms);
        std::size_t done = 0;
        while (master_ >= 0 && done < pieces[i].size()) {
            const ssize_t written = ::write(master_, pieces[i].data() + done, pieces[i].size() - done);
            if (written <= 0) return;
            done += static_cast<std::size_t>(written);
        }
    }
}

long PtyProgram::ReadSome(std::chrono::milliseconds timeout) {
    if (master_ < 0) return -1;
    pollfd waiting{master_, POLLIN, 0};
    if (::poll(&waiting, 1, static_cast<int>(std::max<long>(timeout.count(), 0))) <= 0) return 0;
    char buffer[4096];
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    // EIO: the program's side of the terminal is closed, it has ended.
    if (got <= 0) return -1;
    shown_.append(buffer, static_cast<std::size_t>(got));
    return got;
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
        if (left.count() <= 0 || ReadSome(std::min(left, 100ms)) < 0) return false;
    }
}

std::string PtyProgram::NextLine(std::string_view marker, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        std::size_t newline;
        while ((newline = shown_.find('\n', consumed_)) != std::string::npos) {
            std::string line = shown_.substr(consumed_, newline - consumed_);
            consumed_ = newline + 1;
            std::erase(line, '\r');
            if (const std::size_t at = line.find(marker); at != std::string::npos) return line.substr(at);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || ReadSome(left) < 0) return "";
    }
}

termios PtyProgram::TerminalSettings() const {
    termios now{};
    ::tcgetattr(slave_, &now);
    return now;
}

void PtyProgram::CloseTerminal() {
    if (master_ >= 0) ::close(master_);
    master_ = -1;
}

void PtyProgram::Signal(int signal) {
    if (pid_ > 0 && !status_) ::kill(pid_, signal);
}

std::optional<int> PtyProgram::WaitStatus(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!status_ && pid_ > 0) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        // Keep reading, so a program that writes is never stuck on a full
        // terminal.
        if (ReadSome(20ms) < 0) std::this_thread::sleep_for(20ms);
    }
    while (ReadSome(0ms) > 0) {
    }
    return status_;
}

std::optional<int> PtyProgram::Wait(std::chrono::milliseconds timeout) {
    const std::optional<int> status = WaitStatus(timeout);
    if (!status || !WIFEXITED(*status)) return std::nullopt;
    return WEXITSTATUS(*status);
}

}  // namespace testing_support
