// A second process for tests of what processes share on the machine (the
// instance lock and counter): a fork of the test that runs a body and talks
// with the test through two pipes, one byte at a time.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace testing_support {

class SecondProcess {
public:
    class Channel {
    public:
        Channel(int up, int down) : up_(up), down_(down) {}
        // Tells the test that the body reached a point.
        void Signal() {
            const char byte = 1;
            [[maybe_unused]] const ssize_t written = ::write(up_, &byte, 1);
        }
        // Waits for the test's go; false when the test closed the pipe.
        bool Await() {
            char byte = 0;
            return ::read(down_, &byte, 1) == 1;
        }

    private:
        int up_;
        int down_;
    };

    // Create objects of the layer in the body only: the child must not
    // share what the test opened before the fork.
    explicit SecondProcess(const std::function<int(Channel&)>& body) {
        int up[2] = {-1, -1};
        int down[2] = {-1, -1};
        if (::pipe(up) != 0 || ::pipe(down) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(up[0]);
            ::close(down[1]);
            Channel channel(up[1], down[0]);
            // No destructors, no test framework: the body decides what is
            // left behind, as a process that ends abruptly would.
            ::_exit(body(channel));
        }
        ::close(up[1]);
        ::close(down[0]);
        fromChild_ = up[0];
        toChild_ = down[1];
    }
    SecondProcess(const SecondProcess&) = delete;
    SecondProcess& operator=(const SecondProcess&) = delete;
    ~SecondProcess() { Join(); }

    bool started() const { return pid_ > 0; }
    // Waits until the body signals; false when it ended without doing so.
    bool WaitForSignal() {
        char byte = 0;
        return fromChild_ >= 0 && ::read(fromChild_, &byte, 1) == 1;
    }
    void Go() {
        const char byte = 1;
        if (toChild_ < 0) return;
        [[maybe_unused]] const ssize_t written = ::write(toChild_, &byte, 1);
    }
    // Lets the body run to its end; its exit code, -1 when it did not exit.
    int Join() {
        if (toChild_ >= 0) ::close(toChild_);
        toChild_ = -1;
        if (fromChild_ >= 0) ::close(fromChild_);
        fromChild_ = -1;
        if (pid_ <= 0) return exitCode_;
        int status = 0;
        const pid_t waited = ::waitpid(pid_, &status, 0);
        pid_ = -1;
        if (waited <= 0 || !WIFEXITED(status)) return -1;
        exitCode_ = WEXITSTATUS(status);
        return exitCode_;
    }

private:
    pid_t pid_ = -1;
    int fromChild_ = -1;
    int toChild_ = -1;
    int exitCode_ = -1;
};

}  // namespace testing_support
