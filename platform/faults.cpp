#include "platform/faults.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <vector>

#include "platform/error.h"
#include "platform/text.h"

namespace platform::faults {

namespace {

struct ActiveRule {
    Rule rule;
    unsigned seen = 0;
};

constexpr std::array<std::pair<Operation, std::string_view>, 18> kNames{{
    {Operation::FileCreate, "file-create"},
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
}};

std::mutex& Lock() {
    static std::mutex m;
    return m;
}

// Parses INSTALLER_FAULTS; malformed rules are ignored so that a typo in a
// test's environment never changes what the installer does otherwise.
std::vector<ActiveRule> RulesFromEnvironment() {
    std::vector<ActiveRule> rules;
    const char* text = std::getenv("INSTALLER_FAULTS");
    if (text == nullptr) return rules;
    std::string_view all(text);
    while (!all.empty()) {
        const auto semi = all.find(';');
        std::string_view item = all.substr(0, semi);
        all = semi == std::string_view::npos ? std::string_view{} : all.substr(semi + 1);
        std::array<std::string_view, 3> fields{};
        std::string_view rest = item;
        bool ok = true;
        for (auto& field : fields) {
            const auto colon = rest.find(':');
            if (colon == std::string_view::npos && &field != &fields.back()) {
                ok = false;
                break;
            }
            field = rest.substr(0, colon);
            rest = colon == std::string_view::npos ? std::string_view{} : rest.substr(colon + 1);
        }
        if (!ok) continue;
        const auto op = OperationFromName(fields[0]);
        if (!op) continue;
        char* end = nullptr;
        const std::string nth(fields[1]);
        const std::string error(fields[2]);
        const unsigned long n = std::strtoul(nth.c_str(), &end, 10);
        if (end == nth.c_str() || *end != '\0') continue;
        const unsigned long e = std::strtoul(error.c_str(), &end, 0);
        if (end == error.c_str() || *end != '\0') continue;
        rules.push_back({Rule{*op, static_cast<unsigned>(n), static_cast<DWORD>(e), Utf8ToWide(rest)}});
    }
    return rules;
}

std::vector<ActiveRule>& Rules() {
    static std::vector<ActiveRule> rules = RulesFromEnvironment();
    return rules;
}

bool IsBelow(std::wstring_view path, std::wstring_view prefix) {
    if (prefix.empty()) return true;
    if (path.size() < prefix.size()) return false;
    return EqualsIgnoreCase(path.substr(0, prefix.size()), prefix);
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
// call or not, so that rules can be written in any order; the first rule
// whose turn it is gives the error.
std::optional<DWORD> FailureFor(Operation operation, std::wstring_view path) {
    std::lock_guard guard(Lock());
    std::optional<DWORD> failure;
    for (auto& active : Rules()) {
        if (active.rule.operation != operation || !IsBelow(path, active.rule.pathPrefix)) continue;
        ++active.seen;
        const bool due = active.rule.nth == 0 || active.seen == active.rule.nth;
        if (due && !failure) failure = active.rule.error;
    }
    return failure;
}

bool ShouldFail(Operation operation, std::wstring_view path) {
    const auto error = FailureFor(operation, path);
    if (!error) return false;
    SetLastError(*error);
    return true;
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
