#include "platform/faults.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/error.h"
#include "platform/faults_environment.h"
#include "platform/process.h"
#include "platform/text.h"

namespace platform::faults {

namespace {

namespace fs = std::filesystem;

struct ActiveRule {
    Rule rule;
    unsigned seen = 0;
};

// A name may appear twice: the first is the operation's own, the one
// OperationName gives; the later ones are read too.
constexpr std::array<std::pair<Operation, std::string_view>, 20> kNames{{
    {Operation::FileCreate, "file-create"},
    {Operation::FileCreate, "file-open"},  // CreateFileW opens files as well
    {Operation::FileRead, "file-read"},
    {Operation::FileWrite, "file-write"},
    {Operation::FileMove, "file-move"},
    {Operation::FileCopy, "file-copy"},
    {Operation::FileDelete, "file-delete"},
    {Operation::FolderCreate, "folder-create"},
    {Operation::FolderRemove, "folder-remove"},
    {Operation::SetAttributes, "set-attributes"},
    {Operation::TempFileName, "temp-file-name"},
    {Operation::RegistryOpen, "registry-open"},
    {Operation::RegistryWrite, "registry-write"},
    {Operation::RegistryDelete, "registry-delete"},
    {Operation::RegistrySave, "registry-save"},
    {Operation::RegistryRestore, "registry-restore"},
    {Operation::ProcessStart, "process-start"},
    {Operation::ResourceFind, "resource-find"},
    {Operation::ModuleLoad, "module-load"},
    {Operation::FileFlush, "file-flush"},
}};

std::mutex& Lock() {
    static std::mutex m;
    return m;
}

std::vector<ActiveRule>& Rules() {
    static std::vector<ActiveRule> rules = [] {
        std::vector<ActiveRule> active;
        for (auto& rule : detail::RulesFromEnvironment()) active.push_back({std::move(rule)});
        return active;
    }();
    return rules;
}

// The trace of countable calls: a line "OPERATION NTH PATH" for each, NTH
// counting that operation's calls from 1, written through before the call
// acts, so that even a crash at the call leaves its line.
class Trace {
public:
    Trace() {
        if (const auto file = detail::TraceFileFromEnvironment()) out_.open(*file, std::ios::binary | std::ios::app);
    }
    void Note(Operation operation, std::wstring_view path) {
        if (!out_.is_open()) return;
        const std::size_t seen = ++counts_[static_cast<std::size_t>(operation)];
        out_ << OperationName(operation) << ' ' << seen << ' ' << WideToUtf8(path) << '\n';
        out_.flush();
    }

private:
    std::ofstream out_;
    // Operations are numbered from 0, file-flush last.
    std::array<std::size_t, static_cast<std::size_t>(Operation::FileFlush) + 1> counts_{};
};

Trace& TheTrace() {
    static Trace trace;
    return trace;
}

bool IsBelow(std::wstring_view path, std::wstring_view prefix) {
    if (prefix.empty()) return true;
    if (path.size() < prefix.size()) return false;
    return EqualsIgnoreCase(path.substr(0, prefix.size()), prefix);
}

// The text before the next ':' (all of it when there is none), taken off
// the front of text.
std::string_view TakeField(std::string_view& text) {
    const auto colon = text.find(':');
    const std::string_view field = text.substr(0, colon);
    text = colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1);
    return field;
}

// A number in the given base and nothing else (no sign, no blanks).
std::optional<unsigned long> Number(std::string_view text, int base) {
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
    const std::string digits(text);
    char* end = nullptr;
    const unsigned long n = std::strtoul(digits.c_str(), &end, base);
    if (*end != '\0') return std::nullopt;
    return n;
}

// OPERATION:NTH:ERROR[:PATH-PREFIX], OPERATION:NTH:pause:FILE[:PATH-PREFIX]
// or OPERATION:NTH:crash[:PATH-PREFIX]. FILE has no ':', so the prefix (a
// Windows path) may have one.
std::optional<Rule> ParseRule(std::string_view rest) {
    const auto operation = OperationFromName(TakeField(rest));
    const auto nth = Number(TakeField(rest), 10);
    if (!operation || !nth) return std::nullopt;
    Rule rule{*operation, static_cast<unsigned>(*nth)};
    const std::string_view action = TakeField(rest);
    if (action == "pause") {
        const std::string_view file = TakeField(rest);
        if (file.empty()) return std::nullopt;
        rule.action = Action::Pause;
        rule.pauseFile = fs::path(std::u8string(file.begin(), file.end()));
    } else if (action == "crash") {
        rule.action = Action::Crash;
    } else {
        const auto error = Number(action, 0);
        if (!error) return std::nullopt;
        rule.error = static_cast<DWORD>(*error);
    }
    rule.pathPrefix = Utf8ToWide(rest);
    return rule;
}

// FILE.reached is made under a name of its own, then renamed: it appears
// whole, and only when nothing that could fail is left before the wait, so
// a test that sees it knows the call is held.
bool AnnounceWait(const fs::path& reached) {
    static std::atomic<unsigned> serial{0};
    fs::path partial = reached;
    partial += "." + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(serial++) + ".partial";
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out) return false;
    }
    std::error_code error;
    fs::rename(partial, reached, error);
    if (!error) return true;
    fs::remove(partial, error);
    return false;
}

void PauseUntilReleased(const fs::path& release) {
    fs::path reached = release;
    reached += ".reached";
    // A rule whose file cannot be made (a mistyped folder) never holds the
    // process forever.
    if (!AnnounceWait(reached)) return;
    std::error_code error;
    while (!fs::exists(release, error)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

}  // namespace

void Add(Rule rule) {
    std::lock_guard guard(Lock());
    Rules().push_back({std::move(rule)});
}

void Clear() {
    std::lock_guard guard(Lock());
    Rules().clear();
}

// Every rule counts every call it matches, whether an earlier rule fails the
// call or not, so that rules can be written in any order; the first failing
// rule whose turn it is gives the error. Pauses wait outside the lock, so
// that the process's other threads go on meanwhile.
std::optional<DWORD> FailureFor(Operation operation, std::wstring_view path) {
    std::optional<DWORD> failure;
    std::vector<fs::path> pauses;
    bool crash = false;
    {
        std::lock_guard guard(Lock());
        TheTrace().Note(operation, path);
        for (auto& active : Rules()) {
            if (active.rule.operation != operation || !IsBelow(path, active.rule.pathPrefix)) continue;
            ++active.seen;
            if (active.rule.nth != 0 && active.seen != active.rule.nth) continue;
            switch (active.rule.action) {
            case Action::Fail:
                if (!failure) failure = active.rule.error;
                break;
            case Action::Pause:
                pauses.push_back(active.rule.pauseFile);
                break;
            case Action::Crash:
                crash = true;
                break;
            }
        }
    }
    // Ended at once: nothing else of the process may run, as when the power
    // goes.
    if (crash) std::_Exit(kCrashExitCode);
    if (!pauses.empty()) {
        // The wait's own file calls leave the caller's last error as it was.
        const DWORD lastError = GetLastError();
        for (const auto& release : pauses) PauseUntilReleased(release);
        SetLastError(lastError);
    }
    return failure;
}

bool ShouldFail(Operation operation, std::wstring_view path) {
    const auto error = FailureFor(operation, path);
    if (!error) return false;
    SetLastError(*error);
    return true;
}

std::vector<Rule> ParseRules(std::string_view text) {
    std::vector<Rule> rules;
    while (!text.empty()) {
        const auto semi = text.find(';');
        if (auto rule = ParseRule(text.substr(0, semi))) rules.push_back(std::move(*rule));
        text = semi == std::string_view::npos ? std::string_view{} : text.substr(semi + 1);
    }
    return rules;
}

std::optional<Operation> OperationFromName(std::string_view name) {
    for (const auto& [op, n] : kNames) {
        if (n == name) return op;
    }
    return std::nullopt;
}

std::string_view OperationName(Operation operation) {
    for (const auto& [op, n] : kNames) {
        if (op == operation) return n;
    }
    return {};
}

}  // namespace platform::faults
