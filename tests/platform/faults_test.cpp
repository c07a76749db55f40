// Fault injection: rules match by operation, count and path prefix; a due
// rule fails the call or holds it until the test lets it go on.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace platform::faults {

// Readable rules in the failure messages of the tables below.
void PrintTo(const Rule& rule, std::ostream* out) {
    *out << OperationName(rule.operation) << ":" << rule.nth << ":"
         << (rule.action == Action::Pause   ? "pause:" + rule.pauseFile.string()
             : rule.action == Action::Crash ? std::string("crash")
                                            : std::to_string(rule.error))
         << ":"
         << WideToUtf8(rule.pathPrefix);
}

}  // namespace platform::faults

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::faults::Action;
using platform::faults::Operation;
using platform::faults::Rule;
using platform::faults::ShouldFail;

class FaultsTest : public testing_support::MachineTest {
protected:
    // The host file that releases a pause, in the test's own folder.
    fs::path releaseFile() const { return machineDirectory().parent_path() / "go"; }
    fs::path reachedFile() const { return fs::path(releaseFile()) += ".reached"; }

    static Rule Pause(Operation operation, unsigned nth, const fs::path& file, std::wstring prefix = {}) {
        return {.operation = operation, .nth = nth, .pathPrefix = std::move(prefix), .action = Action::Pause,
                .pauseFile = file};
    }
    static void Touch(const fs::path& file) { std::ofstream{file}; }
    static bool Exists(const wchar_t* path) {
        return platform::GetFileAttributesW(path) != platform::INVALID_FILE_ATTRIBUTES;
    }
    // Waits up to 10 s for a host file.
    static bool WaitForFile(const fs::path& file) {
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!fs::exists(file)) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
};

TEST_F(FaultsTest, NthMatchingCallFailsOnceWithItsError) {
    platform::faults::Add({Operation::FileWrite, 3, platform::ERROR_DISK_FULL, {}});
    EXPECT_FALSE(ShouldFail(Operation::FileWrite, L"C:\\a"));
    EXPECT_FALSE(ShouldFail(Operation::FileRead, L"C:\\a"));  // other operations do not count
    EXPECT_FALSE(ShouldFail(Operation::FileWrite, L"C:\\b"));
    platform::SetLastError(0);
    EXPECT_TRUE(ShouldFail(Operation::FileWrite, L"C:\\c"));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_DISK_FULL);
    EXPECT_FALSE(ShouldFail(Operation::FileWrite, L"C:\\d"));
}

TEST_F(FaultsTest, EveryCallBelowAPrefixFailsWhenNthIsZero) {
    platform::faults::Add({Operation::FolderCreate, 0, platform::ERROR_ACCESS_DENIED, L"C:\\Program Files"});
    EXPECT_TRUE(ShouldFail(Operation::FolderCreate, L"c:\\program files\\Quillon"));
    EXPECT_TRUE(ShouldFail(Operation::FolderCreate, L"C:\\Program Files\\Quillon\\Lang"));
    EXPECT_FALSE(ShouldFail(Operation::FolderCreate, L"C:\\ProgramData"));
}

// Each rule counts on its own: a call that a first rule fails still counts
// for a second one, whatever their order.
TEST_F(FaultsTest, EveryRuleCountsEveryMatchingCall) {
    platform::faults::Add({Operation::FileWrite, 1, platform::ERROR_DISK_FULL, {}});
    platform::faults::Add({Operation::FileWrite, 2, platform::ERROR_ACCESS_DENIED, {}});
    platform::faults::Add({Operation::FileWrite, 3, platform::ERROR_WRITE_FAULT, {}});
    std::vector<platform::DWORD> errors;
    for (int call = 0; call < 4; ++call) {
        platform::SetLastError(0);
        errors.push_back(ShouldFail(Operation::FileWrite, L"C:\\a") ? platform::GetLastError() : 0);
    }
    EXPECT_EQ(errors, (std::vector<platform::DWORD>{platform::ERROR_DISK_FULL, platform::ERROR_ACCESS_DENIED,
                                                    platform::ERROR_WRITE_FAULT, 0}));
}

// A pause counts the calls failing rules count, and the other way round; a
// call due for both is held, then fails. The release file is there from the
// start, so a due pause only leaves its mark and goes on.
TEST_F(FaultsTest, PauseAndFailureRulesCountTheSameCalls) {
    Touch(releaseFile());
    platform::faults::Add({Operation::FileWrite, 1, platform::ERROR_ACCESS_DENIED, {}});
    platform::faults::Add(Pause(Operation::FileWrite, 2, releaseFile()));
    platform::faults::Add({Operation::FileWrite, 2, platform::ERROR_DISK_FULL, {}});
    std::vector<std::pair<platform::DWORD, bool>> calls;  // error, held
    for (int call = 0; call < 3; ++call) {
        platform::SetLastError(0);
        const platform::DWORD error = ShouldFail(Operation::FileWrite, L"C:\\a") ? platform::GetLastError() : 0;
        calls.emplace_back(error, fs::remove(reachedFile()));
    }
    EXPECT_EQ(calls, (std::vector<std::pair<platform::DWORD, bool>>{
                         {platform::ERROR_ACCESS_DENIED, false}, {platform::ERROR_DISK_FULL, true}, {0, false}}));
}

// The pause holds the call itself: the folder is not made until the release
// file appears, while the process's other threads go on with their calls.
TEST_F(FaultsTest, PauseHoldsTheCallUntilReleased) {
    ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\Data"));
    platform::faults::Add(Pause(Operation::FolderCreate, 2, releaseFile(), L"C:\\Data"));
    EXPECT_TRUE(platform::CreateDirectoryW(L"C:\\Data\\First"));
    EXPECT_FALSE(fs::exists(reachedFile()));

    // No ASSERT until the release: a held call must never outlive the test.
    auto held = std::async(std::launch::async, [] { return platform::CreateDirectoryW(L"C:\\Data\\Held"); });
    EXPECT_TRUE(WaitForFile(reachedFile()));
    EXPECT_FALSE(Exists(L"C:\\Data\\Held"));
    auto meanwhile = std::async(std::launch::async, [] { return platform::CreateDirectoryW(L"C:\\Data\\Meanwhile"); });
    EXPECT_EQ(meanwhile.wait_for(10s), std::future_status::ready) << "a held call held up another thread";
    EXPECT_EQ(held.wait_for(0s), std::future_status::timeout);
    Touch(releaseFile());

    EXPECT_TRUE(held.get());
    EXPECT_TRUE(Exists(L"C:\\Data\\Held"));
    EXPECT_TRUE(meanwhile.get());
}

// Calls a pause rule does not hold go on at once; its release file is never
// made while the call runs, so a wrong pause shows as a call still running.
TEST_F(FaultsTest, CallsNotDueForAPauseGoOnAtOnce) {
    const fs::path unreachable = machineDirectory().parent_path() / "no such folder" / "go";
    struct Case {
        const char* name;
        Rule rule;
        Operation operation;
        const wchar_t* path;
    };
    const Case cases[] = {
        {"path outside the prefix", Pause(Operation::FolderCreate, 0, releaseFile(), L"C:\\Program Files"),
         Operation::FolderCreate, L"C:\\ProgramData\\Quillon"},
        // A rule naming a file in no folder must not hang the program.
        {"reached file cannot be made", Pause(Operation::FolderCreate, 1, unreachable), Operation::FolderCreate,
         L"C:\\a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::faults::Clear();
        platform::faults::Add(c.rule);
        auto call = std::async(std::launch::async, [&c] { return ShouldFail(c.operation, c.path); });
        EXPECT_EQ(call.wait_for(10s), std::future_status::ready);
        // Lets a wrongly held call end before the next case.
        fs::create_directories(c.rule.pauseFile.parent_path());
        Touch(c.rule.pauseFile);
        EXPECT_FALSE(call.get());
        EXPECT_FALSE(fs::exists(fs::path(c.rule.pauseFile) += ".reached"));
        fs::remove(c.rule.pauseFile);
    }
}

TEST_F(FaultsTest, RulesAreReadFromText) {
    const Rule pause = Pause(Operation::FolderCreate, 1, "/tmp/go");
    const Rule pauseBelow = Pause(Operation::FileWrite, 0, "/tmp/go", L"C:\\Program Files (x86)\\Q");
    const Rule openFails{Operation::FileCreate, 2, 5, L"C:\\a:b"};
    const Rule crashBelow{.operation = Operation::FileWrite, .nth = 3, .pathPrefix = L"C:\\Program Files (x86)",
                          .action = Action::Crash};
    const Rule crashAnywhere{.operation = Operation::FolderCreate, .nth = 0, .action = Action::Crash};
    const struct {
        const char* text;
        std::vector<Rule> rules;
    } cases[] = {
        {"folder-create:1:pause:/tmp/go", {pause}},
        {"file-write:0:pause:/tmp/go:C:\\Program Files (x86)\\Q", {pauseBelow}},
        {"file-open:2:5:C:\\a:b", {openFails}},
        {"file-open:2:0x5:C:\\a:b;folder-create:1:pause:/tmp/go", {openFails, pause}},
        {"file-write:3:crash:C:\\Program Files (x86);folder-create:0:crash", {crashBelow, crashAnywhere}},
        // Malformed rules are left out, the others kept.
        {"folder-create:1:pause;folder-create:1:pause::C:\\a;folder-create:1:pause:/tmp/go", {pause}},
        {"folder-create:1:stop:/tmp/go;folder-create:1:;folder-create:1;folder-open:1:5", {}},
        {"folder-create:-1:5;folder-create: 1:5;folder-create:1x:5;folder-create:1:5x", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::faults::ParseRules(c.text), c.rules);
    }
}

// A flush is a call of its own: a run that must reach the disk before it
// goes on can be made to fail, or stopped, right there.
TEST_F(FaultsTest, AFlushCountsAndFailsByTheFilesPath) {
    ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\Data"));
    platform::faults::Add({.operation = Operation::FileFlush, .nth = 2, .error = 5, .pathPrefix = L"C:\\Data"});
    const platform::HANDLE file = platform::CreateFileW(L"C:\\Data\\journal", platform::GENERIC_WRITE, 0,
                                                        platform::CREATE_NEW, platform::FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(file, platform::INVALID_HANDLE_VALUE);
    platform::DWORD written = 0;
    EXPECT_TRUE(platform::WriteFile(file, "record", 6, &written));
    EXPECT_TRUE(platform::FlushFileBuffers(file));
    EXPECT_FALSE(platform::FlushFileBuffers(file));
    EXPECT_EQ(platform::GetLastError(), 5u);
    EXPECT_TRUE(platform::FlushFileBuffers(file));
    platform::CloseHandle(file);
}

TEST_F(FaultsTest, OperationNamesRoundTrip) {
    for (auto op : {Operation::FileCreate, Operation::RegistryRestore, Operation::ProcessStart, Operation::FileFlush}) {
        EXPECT_EQ(platform::faults::OperationFromName(platform::faults::OperationName(op)), op);
    }
    EXPECT_EQ(platform::faults::OperationFromName("file-open"), Operation::FileCreate);
    EXPECT_FALSE(platform::faults::OperationFromName("no-such-operation").has_value());
}

}  // namespace
