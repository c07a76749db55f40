// The second process's talk with the test and its end, the same on every
// system; the system's side is in second_process.cpp (support/win32/ on
// Windows).
#include "tests/support/second_process.h"

#include <utility>

namespace testing_support {

void SecondProcess::Channel::Signal() { WriteByte(up_); }

bool SecondProcess::Channel::Await() { return ReadByte(down_); }

bool SecondProcess::WaitForSignal() { return ReadByte(fromChild_); }

void SecondProcess::Go() { WriteByte(toChild_); }

int SecondProcess::Join() {
    Close(toChild_);
    Close(fromChild_);
    if (process_ == kNone) return exitCode_;
    exitCode_ = WaitForExit(std::exchange(process_, kNone));
    return exitCode_;
}

}  // namespace testing_support
