/*
 * Turns step outcomes into lines of text: progress lines reach standard output only in verbose
 * mode, while failures and refusals always go to standard error and set the flag that anyFailed
 * returns. Kept outcomes are reported through Say, so they are never counted as failures.
 */
#include "product/uninstall/report.h"

#include "app/error_text.h"
#include "platform/text.h"

namespace uninstall {

// Each line is converted to UTF-8 and flushed at once, so lines keep their order across the two
// streams.
void Print(std::FILE* stream, const std::wstring& line) {
    const std::string text = platform::WideToUtf8(line);
    std::fprintf(stream, "%s\n", text.c_str());
    std::fflush(stream);
}

void Report::Step(const std::wstring& what, StepResult result) {
    switch (result.outcome) {
    case Outcome::Done: Say(what + L": done"); break;
    case Outcome::AlreadyGone: Say(what + L": already gone"); break;
    case Outcome::Kept: Kept(what, L"not empty"); break;
    case Outcome::AtRestart: Say(what + L": at the next restart"); break;
    case Outcome::Failed:
        failed_ = true;
        Print(stderr, what + L": failed: " + app::ErrorText(result.error) + L" (" + std::to_wstring(result.error) +
                          L")");
        break;
    }
}

void Report::Kept(const std::wstring& what, const std::wstring& why) const { Say(what + L": kept, " + why); }

void Report::Refused(const std::wstring& what, const std::wstring& why) {
    failed_ = true;
    Print(stderr, what + L": refused, " + why);
}

void Report::Say(const std::wstring& line) const {
    if (verbose_) Print(stdout, line);
}

}  // namespace uninstall
