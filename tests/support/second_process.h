// A second process for tests of what processes share on the system (the
// instance lock and counter): it runs a body and talks with the test, one
// byte at a time each way.
//
// On our POSIX machine it is a fork of the test. Windows has no fork: there
// the test program starts again for the same test, runs it up to the same
// SecondProcess and then runs only the body. Either way the body must not
// share what the test opened before: a test makes its second process first
// and creates the layer's objects in the body only.
#pragma once

#include <cstdint>
#include <functional>

namespace testing_support {

class SecondProcess {
public:
    class Channel {
    public:
        Channel(std::intptr_t up, std::intptr_t down) : up_(up), down_(down) {}
        // Tells the test that the body reached a point.
        void Signal();
        // Waits for the test's go; false when the test closed its end.
        bool Await();

    private:
        std::intptr_t up_;
        std::intptr_t down_;
    };

    // The body's result is the process's exit code. It ends the process
    // without destructors or the test framework: the body decides what is
    // left behind, as a process that ends abruptly would.
    explicit SecondProcess(const std::function<int(Channel&)>& body);
    SecondProcess(const SecondProcess&) = delete;
    SecondProcess& operator=(const SecondProcess&) = delete;
    ~SecondProcess() { Join(); }

    bool started() const { return process_ != kNone; }
    // Waits until the body signals; false when it ended without doing so.
    bool WaitForSignal();
    void Go();
    // Lets the body run to its end; its exit code, -1 when it did not exit.
    int Join();

private:
    static constexpr std::intptr_t kNone = -1;

    // The system's side: one byte through a pipe end, closing an end, and
    // waiting for the process to end (its exit code, -1 when it did not exit).
    static bool ReadByte(std::intptr_t from);
    static void WriteByte(std::intptr_t to);
    static void Close(std::intptr_t& end);
    static int WaitForExit(std::intptr_t process);

    std::intptr_t process_ = kNone;  // a process id, or a handle on Windows
    std::intptr_t fromChild_ = kNone;
    std::intptr_t toChild_ = kNone;
    int exitCode_ = -1;
};

}  // namespace testing_support
