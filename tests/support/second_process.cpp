// The second process on our POSIX machine: a fork of the test, with a pipe
// each way.
#include "tests/support/second_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

int Fd(std::intptr_t value) { return static_cast<int>(value); }

bool ReadByte(std::intptr_t fd) {
    char byte = 0;
    return fd >= 0 && ::read(Fd(fd), &byte, 1) == 1;
}

void WriteByte(std::intptr_t fd) {
    const char byte = 1;
    if (fd < 0) return;
    [[maybe_unused]] const ssize_t written = ::write(Fd(fd), &byte, 1);
}

void Close(std::intptr_t& fd) {
    if (fd >= 0) ::close(Fd(fd));
    fd = -1;
}

}  // namespace

void SecondProcess::Channel::Signal() { WriteByte(up_); }

bool SecondProcess::Channel::Await() { return ReadByte(down_); }

SecondProcess::SecondProcess(const std::function<int(Channel&)>& body) {
    int up[2] = {-1, -1};
    int down[2] = {-1, -1};
    if (::pipe(up) != 0 || ::pipe(down) != 0) return;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(up[0]);
        ::close(down[1]);
        Channel channel(up[1], down[0]);
        ::_exit(body(channel));
    }
    ::close(up[1]);
    ::close(down[0]);
    fromChild_ = up[0];
    toChild_ = down[1];
    if (pid > 0) process_ = pid;
}

bool SecondProcess::WaitForSignal() { return ReadByte(fromChild_); }

void SecondProcess::Go() { WriteByte(toChild_); }

int SecondProcess::Join() {
    Close(toChild_);
    Close(fromChild_);
    if (process_ == kNone) return exitCode_;
    int status = 0;
    const pid_t waited = ::waitpid(static_cast<pid_t>(process_), &status, 0);
    process_ = kNone;
    if (waited <= 0 || !WIFEXITED(status)) return -1;
    exitCode_ = WEXITSTATUS(status);
    return exitCode_;
}

}  // namespace testing_support
