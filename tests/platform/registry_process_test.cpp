// The registry shared by several real processes at once (fork).

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/registry.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace platform;
using testing_support::MachineTest;

// Starts count child processes that all run work at the same moment (they
// wait on a pipe the parent closes) and returns their exit codes.
std::vector<int> RunAtOnce(int count, const std::function<int(int index)>& work) {
    int gate[2];
    if (::pipe(gate) != 0) return {};
    std::vector<pid_t> children;
    for (int i = 0; i < count; ++i) {
        const pid_t pid = ::fork();
        if (pid < 0) break;
        if (pid == 0) {
            ::close(gate[1]);
            char c = 0;
            while (::read(gate[0], &c, 1) > 0) {
            }
            ::_exit(work(i));
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    std::vector<int> codes;
    for (pid_t pid : children) {
        int status = 0;
        ::waitpid(pid, &status, 0);
        codes.push_back(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }
    return codes;
}

constexpr int kFailed = 100;

class RegistryProcessTest : public MachineTest {};

TEST_F(RegistryProcessTest, ProcessesCreatingTheSameKeyAllSucceedAndOneCreatesIt) {
    // The machine's database does not exist yet either: the processes also
    // race to create and seed it.
    const auto codes = RunAtOnce(8, [](int) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        const LONG error = RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quillon\\Carpentix 7", 0, KEY_ALL_ACCESS,
                                           &key, &disposition);
        RegCloseKey(key);
        return error == 0 ? static_cast<int>(disposition) : kFailed;
    });
    ASSERT_EQ(codes.size(), 8u);
    int created = 0;
    for (int code : codes) {
        EXPECT_TRUE(code == static_cast<int>(REG_CREATED_NEW_KEY) || code == static_cast<int>(REG_OPENED_EXISTING_KEY))
            << code;
        if (code == static_cast<int>(REG_CREATED_NEW_KEY)) ++created;
    }
    EXPECT_EQ(created, 1);

    HKEY software = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_READ, &software), 0);
    DWORD subKeys = 0;
    EXPECT_EQ(RegQueryInfoKeyW(software, &subKeys, nullptr), 0);
    EXPECT_EQ(subKeys, 3u);  // Classes, Microsoft, Quillon: seeded once
    RegCloseKey(software);
}

TEST_F(RegistryProcessTest, ConcurrentWritersNeverFailAndLoseNothing) {
    constexpr int kProcesses = 4;
    constexpr int kValues = 40;
    const auto codes = RunAtOnce(kProcesses, [](int index) {
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Shared", 0, KEY_ALL_ACCESS, &key, nullptr) != 0) {
            return kFailed;
        }
        for (int i = 0; i < kValues; ++i) {
            const std::wstring name = L"p" + std::to_wstring(index) + L"v" + std::to_wstring(i);
            const DWORD data = static_cast<DWORD>(i);
            if (RegSetValueExW(key, name.c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&data), 4) != 0) {
                return kFailed + 1;
            }
        }
        RegCloseKey(key);
        return 0;
    });
    for (int code : codes) EXPECT_EQ(code, 0);

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Shared", 0, KEY_READ, &key), 0);
    DWORD values = 0;
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, &values), 0);
    EXPECT_EQ(values, static_cast<DWORD>(kProcesses * kValues));
    RegCloseKey(key);
}

TEST_F(RegistryProcessTest, AKeyDeletedByAnotherProcessIsSeenAsDeleted) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Doomed", 0, KEY_ALL_ACCESS, &key, nullptr), 0);
    const auto codes = RunAtOnce(1, [](int) {
        return RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Doomed") == 0 ? 0 : kFailed;
    });
    ASSERT_EQ(codes, std::vector<int>{0});
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"", nullptr, nullptr, &size), static_cast<LONG>(ERROR_KEY_DELETED));
    RegCloseKey(key);
}

TEST_F(RegistryProcessTest, ValuesWrittenByOneProcessAreReadByAnother) {
    const auto codes = RunAtOnce(1, [](int) {
        HKEY key = nullptr;
        const BYTE data[] = {'o', 0, 'k', 0, 0, 0};
        if (RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Handover", 0, KEY_ALL_ACCESS, &key, nullptr) != 0 ||
            RegSetValueExW(key, L"Text", REG_SZ, data, sizeof data) != 0) {
            return kFailed;
        }
        RegCloseKey(key);
        return 0;
    });
    ASSERT_EQ(codes, std::vector<int>{0});
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Handover", 0, KEY_READ, &key), 0);
    BYTE data[16] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"text", &type, data, &size), 0);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), 6), std::string("o\0k\0\0\0", 6));
    RegCloseKey(key);
}

}  // namespace
