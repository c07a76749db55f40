// Pipes and sockets inside the machine are not Windows files: every call
// refuses them at once with ERROR_CANT_ACCESS_FILE, and none ever waits on
// one (an Uninstall.ulog that is a named pipe once hung the installer).

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "tests/platform/posix/hive_privileges.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;

constexpr int kPatienceMs = 5000;

// Runs the call in a child process, so that a call that blocks fails the test
// instead of hanging it: the last error the call left (0 when it succeeded),
// or nullopt when it had not returned in time.
std::optional<DWORD> ErrorOf(const std::function<bool()>& call) {
    std::array<int, 2> pipe{};
    if (::pipe(pipe.data()) != 0) return std::nullopt;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const DWORD error = call() ? ERROR_SUCCESS : GetLastError();
        const ssize_t written = ::write(pipe[1], &error, sizeof error);
        ::_exit(written == sizeof error ? 0 : 1);
    }
    ::close(pipe[1]);
    std::optional<DWORD> result;
    pollfd ready{pipe[0], POLLIN, 0};
    DWORD error = 0;
    if (child > 0 && ::poll(&ready, 1, kPatienceMs) == 1 && ::read(pipe[0], &error, sizeof error) == sizeof error) {
        result = error;
    }
    ::close(pipe[0]);
    if (child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    return result;
}

bool Open(const wchar_t* path, DWORD access, DWORD disposition) {
    HANDLE h = CreateFileW(path, access, FILE_SHARE_READ, disposition, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

constexpr const wchar_t* kLog = L"C:\\x\\Uninstall.ulog";

// How the entry at kLog is made on the host.
struct SpecialKind {
    const char* name;
    bool (*make)(const fs::path& at);
};

// Shown by name in test messages.
inline std::ostream& operator<<(std::ostream& out, const SpecialKind& value) { return out << value.name; }

bool MakePipe(const fs::path& at) { return ::mkfifo(at.c_str(), 0666) == 0; }

bool MakeSocket(const fs::path& at) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (at.string().size() >= sizeof address.sun_path) return false;
    std::strcpy(address.sun_path, at.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return bound;
}

struct SpecialCall {
    const char* name;
    std::function<bool()> call;
};

// Shown by name in test messages.
inline std::ostream& operator<<(std::ostream& out, const SpecialCall& value) { return out << value.name; }

const SpecialCall kCalls[] = {
    {"OpenForReading", [] { return Open(kLog, GENERIC_READ, OPEN_EXISTING); }},
    {"OpenForWriting", [] { return Open(kLog, GENERIC_WRITE, OPEN_EXISTING); }},
    {"OpenAlways", [] { return Open(kLog, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS); }},
    {"CreateAlways", [] { return Open(kLog, GENERIC_WRITE, CREATE_ALWAYS); }},
    {"CopyFrom", [] { return CopyFileW(kLog, L"C:\\x\\copy.ulog", false); }},
    {"CopyOnto", [] { return CopyFileW(L"C:\\x\\plain.txt", kLog, false); }},
    {"MoveFrom", [] { return MoveFileExW(kLog, L"C:\\x\\moved.ulog", 0); }},
    {"Attributes", [] { return GetFileAttributesW(kLog) != INVALID_FILE_ATTRIBUTES; }},
    {"RestoreKey",
     [] {
         const LONG result = RegRestoreKeyW(HKEY_LOCAL_MACHINE, kLog, 0);
         SetLastError(static_cast<DWORD>(result));
         return result == 0;
     }},
};

class SpecialFileTest : public testing_support::MachineTest,
                        public ::testing::WithParamInterface<std::tuple<SpecialCall, SpecialKind>> {};

TEST_P(SpecialFileTest, IsRefusedAtOnce) {
    const auto& [call, kind] = GetParam();
    ASSERT_TRUE(testing_support::EnableHivePrivileges());
    ASSERT_TRUE(CreateDirectoryW(L"C:\\x"));
    writeFile(L"C:\\x\\plain.txt", "plain");
    const fs::path entry = host(L"C:\\x") / "Uninstall.ulog";
    ASSERT_TRUE(kind.make(entry));

    const auto error = ErrorOf(call.call);
    ASSERT_TRUE(error.has_value()) << call.name << " did not return";
    EXPECT_EQ(*error, ERROR_CANT_ACCESS_FILE) << call.name;
    EXPECT_FALSE(fs::is_regular_file(entry));
    EXPECT_FALSE(fs::exists(host(L"C:\\x\\copy.ulog")));
    EXPECT_FALSE(fs::exists(host(L"C:\\x\\moved.ulog")));
}

INSTANTIATE_TEST_SUITE_P(Calls, SpecialFileTest,
                         ::testing::Combine(::testing::ValuesIn(kCalls),
                                            ::testing::Values(SpecialKind{"Pipe", MakePipe},
                                                              SpecialKind{"Socket", MakeSocket})),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

}  // namespace
