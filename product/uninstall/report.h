// What the uninstaller says: each step on standard output when asked to,
// whatever could not be undone or was refused on standard error.
#pragma once

#include <cstdio>
#include <string>

#include "platform/error.h"
#include "platform/types.h"

namespace uninstall {

void Print(std::FILE* stream, const std::wstring& line);

// How one step of the removal ended.
enum class Outcome {
    Done,
    AlreadyGone,  // nothing was there to remove: not a failure
    Kept,         // a folder that still holds something stays: not a failure
    AtRestart,    // in use now, it goes when the system next starts: not a failure
    Failed,
};

struct StepResult {
    Outcome outcome = Outcome::Done;
    platform::DWORD error = platform::ERROR_SUCCESS;
};

// Says what became of each step and remembers whether anything that should
// have gone stays.
class Report {
public:
    explicit Report(bool verbose) : verbose_(verbose) {}

    void Step(const std::wstring& what, StepResult result);
    // Left on purpose, for the reason given: not a failure.
    void Kept(const std::wstring& what, const std::wstring& why) const;
    // Not even tried, for the reason given: it stays, as a failure does.
    void Refused(const std::wstring& what, const std::wstring& why);
    void Say(const std::wstring& line) const;
    bool anyFailed() const { return failed_; }

private:
    bool verbose_;
    bool failed_ = false;
};

}  // namespace uninstall
