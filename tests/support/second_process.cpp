// The second process on our POSIX machine: a fork of the test, with a pipe
// each way.
#include "tests/support/second_process.h"

#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

namespace {

int Fd(std::intptr_t value) { return static_cast<int>(value); }

}  // namespace

bool SecondProcess::ReadByte(std::intptr_t from) {
    char byte = 0;
    return from >= 0 && ::read(Fd(from), &byte, 1) == 1;
}

void SecondProcess::WriteByte(std::intptr_t to) {
    const char byte = 1;
    if (to < 0) return;
    [[maybe_unused]] const ssize_t written = ::write(Fd(to), &byte, 1);
}

void SecondProcess::Close(std::intptr_t& end) {
    if (end >= 0) ::close(Fd(end));
    end = kNone;
}

int SecondProcess::WaitForExit(std::intptr_t process) {
    int status = 0;
    const pid_t waited = ::waitpid(static_cast<pid_t>(process), &status, 0);
    if (waited <= 0 || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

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

}  // namespace testing_support
