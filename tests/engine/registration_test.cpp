// The product's registration once its files are in place: the uninstall
// entry read back value by value, through the journal and its rollback; the
// program location value; and the registration run, with a stand-in product
// that tells what it was given, ends with a chosen code and, while it runs,
// lets another process take the instance lock.

#include "engine/registration.h"
#include "engine/registration_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/identity.h"
#include "app/instance_lock.h"
#include "journal/change_journal.h"
#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/same_path.h"
#include "platform/text.h"
#include "tests/support/child/launch.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/second_process.h"
#include "tests/support/wine.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using platform::DWORD;
using testing_support::SecondProcess;

const std::wstring kProgramFolder = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
const std::wstring kMainProgram = kProgramFolder + L"\\Carpentix.exe";
const std::wstring kUninstaller = kProgramFolder + L"\\Uninstall.exe";
const std::wstring kProductKey = std::wstring(journal::kUninstallKeyPath) + L"\\Carpentix 7";
const std::wstring kFaultKey = L"HKEY_LOCAL_MACHINE\\" + kProductKey;

struct Value {
    DWORD type = platform::REG_NONE;
    std::vector<platform::BYTE> bytes;
    bool operator==(const Value&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Value& value) {
    out << "type " << value.type << ", " << value.bytes.size() << " bytes:";
    for (const platform::BYTE b : value.bytes) out << ' ' << static_cast<int>(b);
    return out;
}

// A text as it must be stored: UTF-16LE with the terminating null counted.
Value Text(const std::wstring& text) {
    Value value{platform::REG_SZ, {}};
    for (const std::byte b : platform::WideToUtf16LeBytes(text, true)) value.bytes.push_back(static_cast<platform::BYTE>(b));
    return value;
}

Value Dword(DWORD number) {
    return {platform::REG_DWORD,
            {static_cast<platform::BYTE>(number), static_cast<platform::BYTE>(number >> 8),
             static_cast<platform::BYTE>(number >> 16), static_cast<platform::BYTE>(number >> 24)}};
}

std::optional<Value> ReadValue(const std::wstring& keyPath, const wchar_t* name) {
    platform::HKEY key = nullptr;
    if (platform::RegOpenKeyExW(platform::HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, platform::KEY_READ, &key) !=
        platform::ERROR_SUCCESS) {
        return std::nullopt;
    }
    Value value;
    DWORD size = 0;
    std::optional<Value> result;
    if (platform::RegQueryValueExW(key, name, &value.type, nullptr, &size) == platform::ERROR_SUCCESS) {
        value.bytes.resize(size);
        if (platform::RegQueryValueExW(key, name, &value.type, value.bytes.data(), &size) == platform::ERROR_SUCCESS) {
            result = value;
        }
    }
    platform::RegCloseKey(key);
    return result;
}

bool KeyExists(const std::wstring& keyPath) {
    platform::HKEY key = nullptr;
    if (platform::RegOpenKeyExW(platform::HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, platform::KEY_READ, &key) !=
        platform::ERROR_SUCCESS) {
        return false;
    }
    platform::RegCloseKey(key);
    return true;
}

void WriteValue(const std::wstring& keyPath, const wchar_t* name, const Value& value) {
    platform::HKEY key = nullptr;
    ASSERT_EQ(platform::RegCreateKeyExW(platform::HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, platform::KEY_ALL_ACCESS,
                                        &key, nullptr),
              platform::ERROR_SUCCESS);
    EXPECT_EQ(platform::RegSetValueExW(key, name, value.type, value.bytes.data(), static_cast<DWORD>(value.bytes.size())),
              platform::ERROR_SUCCESS);
    platform::RegCloseKey(key);
}

class RegistrationTest : public testing_support::MachineTest {
protected:
    void TearDown() override {
        platform::faults::Clear();
        MachineTest::TearDown();
    }

    const journal::ChangeEntry& OnlyEntry() const {
        EXPECT_EQ(journal.entries().size(), 1u);
        return journal.entries().back();
    }

    journal::CChangeJournal journal;
};

// ---- the command line of the registration run

TEST(RegistrationCommandLineTest, QuotesAPathWithSpacesAndAddsTheEarlierVersionOnAnUpdate) {
    const struct {
        std::wstring program;
        std::uint64_t installedFileVersion;
        std::wstring expected;
    } cases[] = {
        {kMainProgram, 0, L"\"" + kMainProgram + L"\" /Register /Background"},
        {L"C:\\Carpentix\\Carpentix.exe", 0, L"C:\\Carpentix\\Carpentix.exe /Register /Background"},
        {kMainProgram, app::PackVersion(7, 10, 15, 3),
         L"\"" + kMainProgram + L"\" /Register /Background /update=0007000a000f0003"},
        {L"C:\\Carpentix\\Carpentix.exe", app::PackVersion(0xABCD, 1, 0, 0xF0),
         L"C:\\Carpentix\\Carpentix.exe /Register /Background /update=abcd0001000000f0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::RegistrationCommandLine(c.program, c.installedFileVersion), c.expected)
            << platform::WideToUtf8(c.expected);
    }
}

// ---- the uninstall entry

// Every value with its type and exact bytes; the uninstall command is
// quoted only when the uninstaller's path holds a space, the icon never.
TEST_F(RegistrationTest, FreshKeyHoldsEveryValueAndRollingBackDeletesIt) {
    const struct {
        std::wstring folder;
        std::wstring uninstallString;
    } cases[] = {
        {kProgramFolder, L"\"" + kUninstaller + L"\""},
        {L"C:\\Carpentix", L"C:\\Carpentix\\Uninstall.exe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::WideToUtf8(c.folder));
        journal = journal::CChangeJournal();
        const std::wstring main = c.folder + L"\\Carpentix.exe";
        ASSERT_TRUE(engine::RegisterUninstall(journal, {main, c.folder + L"\\Uninstall.exe", 4}));

        const std::vector<std::pair<const wchar_t*, Value>> expected{
            {L"DisplayName", Text(L"Carpentix 7.10p")},
            {L"UninstallString", Text(c.uninstallString)},
            {L"DisplayIcon", Text(main + L",0")},
            {L"DisplayVersion", Text(L"7.10.16.1")},
            {L"Publisher", Text(L"Quillon")},
            {L"URLInfoAbout", Text(std::wstring(app::kMakerWebAddress))},
            {L"HelpLink", Text(std::wstring(app::kMakerWebAddress))},
            {L"URLUpdateInfo", Text(std::wstring(app::kMakerWebAddress))},
            {L"HelpTelephone", Text(std::wstring(app::kMakerTelephone))},
            {L"NoModify", Dword(1)},
            {L"NoRepair", Dword(1)},
            {L"QuLanguage", Dword(4)},
        };
        for (const auto& [name, value] : expected) {
            EXPECT_EQ(ReadValue(kProductKey, name), value) << platform::WideToUtf8(name);
        }

        // A key this run created: its entry has nothing saved, and rolling
        // back removes it.
        const journal::ChangeEntry& entry = OnlyEntry();
        EXPECT_EQ(entry.kind, journal::UninstallKey);
        EXPECT_TRUE(entry.succeeded);
        EXPECT_TRUE(entry.backupPath.empty());
        journal.Rollback();
        EXPECT_FALSE(KeyExists(kProductKey));
    }
}

// A reinstallation rewrites every value of the earlier key, which the
// journal saved first: rolling back gives the earlier entry back exactly.
TEST_F(RegistrationTest, ExistingKeyIsSavedRewrittenAndPutBackByARollback) {
    SKIP_UNDER_WINE("RegRestoreKeyW is a stub that returns success without restoring");
    WriteValue(kProductKey, L"DisplayVersion", Text(L"7.10.15.3"));
    WriteValue(kProductKey, L"QuLanguage", Dword(2));
    WriteValue(kProductKey, L"EarlierOnly", Text(L"kept"));

    ASSERT_TRUE(engine::RegisterUninstall(journal, {kMainProgram, kUninstaller, 1}));
    EXPECT_EQ(ReadValue(kProductKey, L"DisplayVersion"), Text(L"7.10.16.1"));
    EXPECT_EQ(ReadValue(kProductKey, L"QuLanguage"), Dword(1));
    const journal::ChangeEntry& entry = OnlyEntry();
    EXPECT_TRUE(entry.succeeded);
    EXPECT_FALSE(entry.backupPath.empty());

    journal.Rollback();
    EXPECT_EQ(ReadValue(kProductKey, L"DisplayVersion"), Text(L"7.10.15.3"));
    EXPECT_EQ(ReadValue(kProductKey, L"QuLanguage"), Dword(2));
    EXPECT_EQ(ReadValue(kProductKey, L"EarlierOnly"), Text(L"kept"));
    EXPECT_EQ(ReadValue(kProductKey, L"DisplayName"), std::nullopt);
}

// Only the name and the uninstall command decide; a key that cannot be
// reached leaves no entry in the journal.
TEST_F(RegistrationTest, FailuresOfTheKeyAndOfItsValues) {
    using platform::faults::Operation;
    const struct {
        const char* what;
        bool earlierKey;
        Operation operation;
        unsigned nth;
        std::wstring prefix;
        bool result;
        bool entry;
    } cases[] = {
        {"the Uninstall key cannot be opened", true, Operation::RegistryOpen, 1,
         L"HKEY_LOCAL_MACHINE\\" + std::wstring(journal::kUninstallKeyPath), false, false},
        {"the product's key cannot be created", false, Operation::RegistryWrite, 1, kFaultKey, false, false},
        {"DisplayName is refused", true, Operation::RegistryWrite, 1, kFaultKey, false, true},
        {"UninstallString is refused", true, Operation::RegistryWrite, 2, kFaultKey, false, true},
        {"HelpTelephone is refused", true, Operation::RegistryWrite, 9, kFaultKey, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        journal = journal::CChangeJournal();
        platform::RegDeleteTreeW(platform::HKEY_LOCAL_MACHINE, kProductKey.c_str());
        if (c.earlierKey) WriteValue(kProductKey, L"DisplayVersion", Text(L"7.10.15.3"));
        platform::faults::Add({c.operation, c.nth, platform::ERROR_ACCESS_DENIED, c.prefix});

        EXPECT_EQ(engine::RegisterUninstall(journal, {kMainProgram, kUninstaller, 1}), c.result);
        platform::faults::Clear();
        if (c.entry) {
            EXPECT_EQ(OnlyEntry().succeeded, c.result);
            // The other values are written all the same.
            EXPECT_EQ(ReadValue(kProductKey, L"Publisher"), Text(L"Quillon"));
        } else {
            EXPECT_TRUE(journal.entries().empty());
        }
    }
}

TEST_F(RegistrationTest, ProgramLocationIsWrittenBelowTheMakersKey) {
    ASSERT_FALSE(KeyExists(L"Software\\Quillon"));
    ASSERT_TRUE(engine::WriteProgramLocation(kMainProgram));
    EXPECT_EQ(ReadValue(L"Software\\Quillon", L"Carpentix 7 Path"), Text(kMainProgram));
    EXPECT_TRUE(journal.entries().empty());

    platform::faults::Add({platform::faults::Operation::RegistryWrite, 0, platform::ERROR_ACCESS_DENIED,
                           L"HKEY_LOCAL_MACHINE\\Software\\Quillon"});
    EXPECT_FALSE(engine::WriteProgramLocation(kUninstaller));
}

// ---- the registration run

// A stand-in for the product: the test child, which writes down its command
// line and its current folder, tells that it started, waits while the file
// "hold" lies beside it, and ends with the given exit code.
class RegistrationRunTest : public RegistrationTest {
protected:
    // The installer's lock, held as start-up leaves it. A test that starts a
    // second process does so first: a forked process must not share the
    // lock's object with the test.
    void TakeLock() {
        lock.emplace();
        ASSERT_TRUE(lock->TryTake());
    }

    void InstallProduct(int exitCode, const std::wstring& program = kMainProgram) {
        writeFile(kProgramFolder + L"\\stand-in", std::to_string(exitCode));
        ASSERT_TRUE(platform::CopyFileW(testing_support::ChildProgram().c_str(), program.c_str(), false))
            << platform::GetLastError();
    }

    bool Run(std::uint64_t installedFileVersion = 0, const std::wstring& program = kMainProgram) {
        return engine::RunRegistration(journal, *lock, program, installedFileVersion);
    }

    // Waits for a file the product makes; false after ten seconds.
    bool AppearsSoon(const std::wstring& path) const {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!fs::exists(host(path))) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }

    // While the product runs the lock is free: another process takes it.
    // Let go before the product ends, the installer holds it again; still
    // held by the other when the product ends, the installer goes on
    // without it.
    void HandOverTheLock(bool otherLetsGo) {
        SecondProcess other([](SecondProcess::Channel& channel) {
            if (!channel.Await()) return 2;
            app::InstanceLock otherLock;
            const bool took = otherLock.TryTake();
            channel.Signal();
            channel.Await();  // holds it until told, or until the test ends
            return took ? 0 : 1;
        });
        ASSERT_TRUE(other.started());
        // The product is placed after the second process: on Windows that
        // runs this test again up to here, and must not replace the product
        // while it runs.
        ASSERT_NO_FATAL_FAILURE(InstallProduct(-10));
        writeFile(kProgramFolder + L"\\hold", "");
        ASSERT_NO_FATAL_FAILURE(TakeLock());

        std::thread tester([&] {
            if (AppearsSoon(kProgramFolder + L"\\started")) {
                other.Go();
                other.WaitForSignal();
                if (otherLetsGo) {
                    other.Go();
                    EXPECT_EQ(other.Join(), 0) << "the lock was not free during the run";
                }
            }
            fs::remove(host(kProgramFolder + L"\\hold"));
        });
        EXPECT_TRUE(Run());
        tester.join();

        EXPECT_EQ(lock->owned(), otherLetsGo);
        if (!otherLetsGo) {
            EXPECT_EQ(other.Join(), 0) << "the lock was not free during the run";
        }
    }

    std::optional<app::InstanceLock> lock;
};

TEST_F(RegistrationRunTest, ProductRunsInItsFolderWithTheRegistrationArguments) {
    ASSERT_NO_FATAL_FAILURE(TakeLock());
    InstallProduct(-10);
    ASSERT_TRUE(Run(app::PackVersion(7, 10, 15, 3)));
    EXPECT_EQ(readFile(kProgramFolder + L"\\command-line"),
              "\"" + platform::WideToUtf8(kMainProgram) + "\" /Register /Background /update=0007000a000f0003");
    const std::string folder = readFile(kProgramFolder + L"\\folder");
    EXPECT_TRUE(platform::IsSamePath(platform::Utf8ToWide(folder), kProgramFolder)) << folder;
}

// Only -10 is success: then the associations' entry succeeds and the shell
// hears that associations changed. The lock is held again in every case.
TEST_F(RegistrationRunTest, OnlyMinusTenCountsAsSuccess) {
    ASSERT_NO_FATAL_FAILURE(TakeLock());
    const struct {
        int exitCode;
        bool succeeded;
    } cases[] = {{-10, true}, {0, false}, {1, false}, {10, false}, {-11, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exitCode);
        journal = journal::CChangeJournal();
        fs::remove(machineDirectory() / "shell-notifications.log");
        InstallProduct(c.exitCode);

        EXPECT_EQ(Run(), c.succeeded);
        const journal::ChangeEntry& entry = OnlyEntry();
        EXPECT_EQ(entry.kind, journal::Associations);
        EXPECT_EQ(entry.succeeded, c.succeeded);
        if (const auto told = shellNotifications()) {
            EXPECT_EQ(*told, c.succeeded ? "assocchanged\n" : "");
        }
        EXPECT_TRUE(lock->owned());
        fs::remove_all(host(kProgramFolder));
    }
}

TEST_F(RegistrationRunTest, ProductThatCannotStartFailsAndTheLockIsTakenBack) {
    ASSERT_NO_FATAL_FAILURE(TakeLock());
    const struct {
        const char* what;
        std::wstring program;
        bool startFault;
    } cases[] = {
        {"no such program", kProgramFolder + L"\\Missing.exe", false},
        {"the start is refused", kMainProgram, true},
        {"a path without a folder", L"Carpentix.exe", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        journal = journal::CChangeJournal();
        InstallProduct(-10);
        if (c.startFault) {
            platform::faults::Add({platform::faults::Operation::ProcessStart, 1, platform::ERROR_ACCESS_DENIED, L""});
        }
        EXPECT_FALSE(Run(0, c.program));
        platform::faults::Clear();
        EXPECT_FALSE(OnlyEntry().succeeded);
        if (const auto told = shellNotifications()) {
            EXPECT_EQ(*told, "");
        }
        EXPECT_TRUE(lock->owned());
    }
}

TEST_F(RegistrationRunTest, LockFreeDuringTheRunIsTakenBackAfterIt) { HandOverTheLock(true); }

TEST_F(RegistrationRunTest, LockStillHeldByAnotherWhenTheRunEndsStaysWithIt) { HandOverTheLock(false); }

}  // namespace
