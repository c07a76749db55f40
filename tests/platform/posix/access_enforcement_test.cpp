// A process that runs as the standard user is refused, call by call, what the
// access lists refuse that user (ERROR_ACCESS_DENIED), and allowed what they
// allow; the elevated administrator, as the installer runs, is unaffected.
// The token passes to every child, whatever environment the child gets.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/handle.h"
#include "platform/posix/access_check.h"
#include "platform/posix/access_token.h"
#include "platform/posix/security_store.h"
#include "platform/process.h"
#include "platform/security.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "tests/support/dacl_text.h"
#include "tests/support/environment.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

using namespace platform;
namespace security = platform::posix::security;

// Runs the call in a forked child that runs as the standard user (account
// empty: the machine's own user). The child's last error, 0 on success; it
// comes back through a pipe, as an exit status holds one byte only.
DWORD AsUser(const std::function<bool()>& call, std::string_view account = {}) {
    // channel[0] is the read end kept by the parent, channel[1] the write end kept by the child.
    int channel[2];
    // 0xFFFF marks a child that could not run or report; no case expects it.
    if (::pipe(channel) != 0) return 0xFFFF;
    // Flushes stdio buffers before the fork so output pending in the parent is not held twice,
    // once in each process.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(channel[0]);
        // The token is lowered before the call, so the call runs entirely as that account.
        security::LowerToStandardUser(account);
        // The last error is read right after the call, before the write could change it.
        const DWORD error = call() ? ERROR_SUCCESS : GetLastError();
        // A short write ends the child with status 1, and the parent's read then comes up short
        // too.
        const bool sent = ::write(channel[1], &error, sizeof error) == static_cast<ssize_t>(sizeof error);
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    DWORD error = 0xFFFF;
    // A failed fork and a short read both end in 0xFFFF.
    if (pid < 0 || ::read(channel[0], &error, sizeof error) != static_cast<ssize_t>(sizeof error)) error = 0xFFFF;
    ::close(channel[0]);
    int status = 0;
    // Reaps the child; its status is not examined, as the pipe carries the result.
    if (pid > 0) ::waitpid(pid, &status, 0);
    return error;
}

// Success maps to ERROR_SUCCESS whatever stale last error remains.
DWORD Error(bool ok) { return ok ? ERROR_SUCCESS : GetLastError(); }

bool OpenAndClose(const std::wstring& path, DWORD access, DWORD disposition) {
    // The handle is closed at once, so only whether the open was allowed counts; with CREATE_NEW
    // an existing file also fails.
    const HANDLE file = CreateFileW(path.c_str(), access, 0, disposition, FILE_ATTRIBUTE_NORMAL);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

bool StartProgram(const std::wstring& program) {
    STARTUPINFOW startup;
    PROCESS_INFORMATION info;
    // Quoted so a program path with spaces stays one argument.
    std::wstring line = L"\"" + program + L"\"";
    // On failure CreateProcessW's last error is what AsUser reports.
    if (!CreateProcessW(program.c_str(), line.c_str(), 0, nullptr, &startup, &info)) return false;
    // Waits for the program to end before its handles are closed.
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    CloseHandle(info.hThread);
    return true;
}

class AccessEnforcementTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // The user's own temp folder, built from the user.name setting, which must exist since it
        // is dereferenced.
        temp_ = L"C:\\Users\\" + Utf8ToWide(*setting("user.name")) + L"\\AppData\\Local\\Temp";
        // Made by the administrator, so the program folder and app.dll are not the standard
        // user's.
        ASSERT_TRUE(CreateDirectoryW(kApp));
        writeFile(std::wstring(kApp) + L"\\app.dll", "library");
        writeFile(temp_ + L"\\mine.txt", "mine");
        writeFile(temp_ + L"\\other.txt", "other");
    }

    static constexpr const wchar_t* kApp = L"C:\\Program Files (x86)\\Quillon";
    std::wstring temp_;
};

TEST_F(AccessEnforcementTest, EachCallIsRefusedWhereTheListRefusesAndAllowedWhereItAllows) {
    const std::wstring app = kApp;
    const std::wstring dll = app + L"\\app.dll";
    const std::wstring mine = temp_ + L"\\mine.txt";
    // Made as the administrator before any user call, so removing it is refused to the user and
    // allowed to the administrator later.
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Windows\\Temp\\admin"));
    struct Case {
        const char* name;
        std::function<bool()> call;
        DWORD asUser;  // what the standard user gets; the administrator succeeds
    };
    // Cases run in this order against the same machine: allowed ones really happen, so for example
    // u.txt and C:\Tools exist after the user's pass.
    const std::vector<Case> cases{
        {"open a program file for writing", [&] { return OpenAndClose(dll, GENERIC_WRITE, OPEN_EXISTING); },
         ERROR_ACCESS_DENIED},
        {"open it for reading", [&] { return OpenAndClose(dll, GENERIC_READ, OPEN_EXISTING); }, ERROR_SUCCESS},
        {"create a file in the program's folder",
         [&] { return OpenAndClose(app + L"\\new.dll", GENERIC_WRITE, CREATE_NEW); }, ERROR_ACCESS_DENIED},
        {"create a folder there", [&] { return CreateDirectoryW((app + L"\\sub").c_str()); }, ERROR_ACCESS_DENIED},
        {"delete a program file", [&] { return DeleteFileW(dll.c_str()); }, ERROR_ACCESS_DENIED},
        {"move it out", [&] { return MoveFileExW(dll.c_str(), (temp_ + L"\\app.dll").c_str(), 0); },
         ERROR_ACCESS_DENIED},
        {"move a file in", [&] { return MoveFileExW(mine.c_str(), (app + L"\\mine.txt").c_str(), 0); },
         ERROR_ACCESS_DENIED},
        {"copy a file in", [&] { return CopyFileW(mine.c_str(), (app + L"\\copy.txt").c_str(), true); },
         ERROR_ACCESS_DENIED},
        {"set its attributes", [&] { return SetFileAttributesW(dll.c_str(), FILE_ATTRIBUTE_HIDDEN); },
         ERROR_ACCESS_DENIED},
        {"set its access list", [&] { return testing_support::GiveUsersFullControl(dll); }, ERROR_ACCESS_DENIED},
        {"remove an administrator's folder in the shared temp",
         [&] { return RemoveDirectoryW(L"C:\\Windows\\Temp\\admin"); }, ERROR_ACCESS_DENIED},
        {"list the shared temp",
         [&] {
             WIN32_FIND_DATAW data;
             const HANDLE find = FindFirstFileW(L"C:\\Windows\\Temp\\*", &data);
             if (find == INVALID_HANDLE_VALUE) return false;
             FindClose(find);
             return true;
         },
         ERROR_ACCESS_DENIED},
        {"create a file in the shared temp",
         [&] { return OpenAndClose(L"C:\\Windows\\Temp\\u.txt", GENERIC_WRITE, CREATE_NEW); }, ERROR_SUCCESS},
        {"write the own file", [&] { return OpenAndClose(mine, GENERIC_WRITE, OPEN_EXISTING); }, ERROR_SUCCESS},
        {"set its attributes", [&] { return SetFileAttributesW(mine.c_str(), FILE_ATTRIBUTE_HIDDEN); },
         ERROR_SUCCESS},
        {"change its access list", [&] { return testing_support::GiveUsersFullControl(mine); }, ERROR_SUCCESS},
        {"rename another", [&] { return MoveFileExW((temp_ + L"\\other.txt").c_str(), (temp_ + L"\\renamed.txt").c_str(), 0); },
         ERROR_SUCCESS},
        {"make a folder in C:\\", [&] { return CreateDirectoryW(L"C:\\Tools"); }, ERROR_SUCCESS},
        {"but no file there", [&] { return OpenAndClose(L"C:\\top.txt", GENERIC_WRITE, CREATE_NEW); },
         ERROR_ACCESS_DENIED},
    };
    // Each case forks its own child, so the lowered token never reaches the test process.
    for (const auto& c : cases) {
        EXPECT_EQ(AsUser(c.call), c.asUser) << c.name;
    }
    // The same calls as the administrator, in the same order (the user's
    // successes already happened; repeating them may meet what they made).
    for (const auto& c : cases) {
        // Only refused cases run again, and the check is only that the administrator is not
        // denied: after "delete a program file" succeeds, "move it out" fails with not found,
        // which still passes.
        if (c.asUser != ERROR_ACCESS_DENIED) continue;
        const DWORD error = Error(c.call());
        EXPECT_NE(error, ERROR_ACCESS_DENIED) << c.name;
    }
}

TEST_F(AccessEnforcementTest, WhatTheUserCreatesIsTheirsAndCreatorOwnerBecomesThem) {
    ASSERT_EQ(AsUser([] { return CreateDirectoryW(L"C:\\ProgramData\\Mine"); }), ERROR_SUCCESS);
    const auto user = security::StandardUserToken();
    const auto access = security::AccessOf(host(L"C:\\ProgramData\\Mine"), user);
    // The creator's SID becomes the owner, and its own access holds every FILE_ALL_ACCESS bit.
    EXPECT_EQ(*access.owner, user.user);
    EXPECT_EQ(access.own & FILE_ALL_ACCESS, FILE_ALL_ACCESS);
    // A second user may add to any folder below ProgramData, as on Windows,
    // but not change what the first one made there.
    ASSERT_EQ(AsUser([] { return OpenAndClose(L"C:\\ProgramData\\Mine\\a.txt", GENERIC_WRITE, CREATE_NEW); }),
              ERROR_SUCCESS);
    // The second account may add below the first user's folder.
    EXPECT_EQ(AsUser([] { return CreateDirectoryW(L"C:\\ProgramData\\Mine\\x"); }, "second"), ERROR_SUCCESS);
    // But it may not open the first user's file for writing.
    EXPECT_EQ(AsUser([] { return OpenAndClose(L"C:\\ProgramData\\Mine\\a.txt", GENERIC_WRITE, OPEN_EXISTING); },
                     "second"),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(AsUser([] { return DeleteFileW(L"C:\\ProgramData\\Mine\\a.txt"); }, "second"), ERROR_ACCESS_DENIED);
    // The owner of a folder may clear out what others put there.
    EXPECT_EQ(AsUser([] { return RemoveDirectoryW(L"C:\\ProgramData\\Mine\\x"); }), ERROR_SUCCESS);
    EXPECT_EQ(AsUser([] { return CreateDirectoryW(L"C:\\ProgramData\\Theirs"); }, "second"), ERROR_SUCCESS);
    // Nor, in the shared temp, one the first user made.
    ASSERT_EQ(AsUser([] { return CreateDirectoryW(L"C:\\Windows\\Temp\\first"); }), ERROR_SUCCESS);
    // In the shared temp the second account cannot remove the first user's folder, while the first
    // user can.
    EXPECT_EQ(AsUser([] { return RemoveDirectoryW(L"C:\\Windows\\Temp\\first"); }, "second"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(AsUser([] { return RemoveDirectoryW(L"C:\\Windows\\Temp\\first"); }), ERROR_SUCCESS);
}

TEST_F(AccessEnforcementTest, AUserMayMakeOnlyThemselvesTheOwner) {
    const std::wstring file = temp_ + L"\\theirs.txt";
    ASSERT_EQ(AsUser([&] { return OpenAndClose(file, GENERIC_WRITE, CREATE_NEW); }), ERROR_SUCCESS);
    // Builds a self-relative descriptor that carries only an owner, which is all
    // OWNER_SECURITY_INFORMATION reads.
    const auto ownedBy = [](const security::Bytes& owner) {
        security::Descriptor descriptor;
        descriptor.owner = owner;
        return security::ToSelfRelative(descriptor);
    };
    // The file is theirs, with full control, and still Administrators cannot
    // be given it: it would pass for an administrator's file.
    const auto toAdministrators = ownedBy(security::SidOfAlias("BA"));
    EXPECT_EQ(AsUser([&] {
                  return SetFileSecurityW(file.c_str(), OWNER_SECURITY_INFORMATION,
                                          const_cast<BYTE*>(toAdministrators.data()));
              }),
              ERROR_INVALID_OWNER);
    const auto toThemselves = ownedBy(security::StandardUserToken().user);
    EXPECT_EQ(AsUser([&] {
                  return SetFileSecurityW(file.c_str(), OWNER_SECURITY_INFORMATION,
                                          const_cast<BYTE*>(toThemselves.data()));
              }),
              ERROR_SUCCESS);
    // The administrator may.
    EXPECT_TRUE(SetFileSecurityW(file.c_str(), OWNER_SECURITY_INFORMATION, const_cast<BYTE*>(toAdministrators.data())));
}

TEST_F(AccessEnforcementTest, AProgramTheUserMayNotExecuteDoesNotStart) {
    const std::wstring program = L"C:\\Tools\\tool.exe";
    // The content is not a program, so any start that passes the access check fails on format.
    writeProgram(program, "not a program at all");
    // Users may read the file, not run it.
    security::Descriptor readOnly;
    // Protected, so no inherited entry adds access; only the two entries below apply.
    readOnly.control = SE_DACL_PRESENT | SE_DACL_PROTECTED;
    readOnly.dacl = security::MakeAcl(
        ACL_REVISION, {security::MakeAce(ACCESS_ALLOWED_ACE_TYPE, 0, FILE_GENERIC_READ, security::SidOfAlias("BU")),
                       security::MakeAce(ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, security::SidOfAlias("BA"))});
    // Written straight to the store for the host path, not through the layer's calls.
    ASSERT_TRUE(security::WriteStored(host(program), security::ToSelfRelative(readOnly)));
    // Without execute access the user is refused before the format is looked at.
    EXPECT_EQ(AsUser([&] { return StartProgram(program); }), ERROR_ACCESS_DENIED);
    // The administrator gets as far as the program's format.
    EXPECT_EQ(Error(StartProgram(program)), ERROR_BAD_EXE_FORMAT);
}

TEST_F(AccessEnforcementTest, TheRegistryOfTheMachineIsTheAdministratorsAndTheTokenPassesToChildren) {
    const auto tool = (testing_support::BuildDirectory() / "tools" / "machine").string();
    const auto reg = [&](const std::string& key) {
        // /f overwrites without asking, so repeated runs do not wait for input.
        return testing_support::RunProgram(tool, {"reg", "add", key, "/v", "x", "/d", "1", "/f"});
    };
    // The variable makes the tool's runs use the user's token until it is unset, so the last run
    // goes as the administrator.
    testing_support::SetEnvironment("INSTALLER_TOKEN", "user");
    const auto machineKey = reg("HKLM\\Software\\Quillon");
    const auto classes = reg("HKCR\\.qlib");
    const auto userKey = reg("HKCU\\Software\\Quillon");
    testing_support::UnsetEnvironment("INSTALLER_TOKEN");
    EXPECT_EQ(machineKey.exitCode, 1);
    // The tool's exact refusal text on standard error.
    EXPECT_EQ(machineKey.err, "ERROR: Access is denied.\n");
    EXPECT_EQ(classes.exitCode, 1);
    EXPECT_EQ(userKey.exitCode, 0) << userKey.err;
    // The same key succeeds once the variable is unset.
    EXPECT_EQ(reg("HKLM\\Software\\Quillon").exitCode, 0);

    // A user's child that asks for the administrator's token in its
    // environment still runs as the user.
    const DWORD exitCode = AsUser([&] {
        // Set inside the forked child only, so the child's environment asks for the
        // administrator's token.
        testing_support::SetEnvironment("INSTALLER_TOKEN", "admin");
        STARTUPINFOW startup;
        PROCESS_INFORMATION info;
        std::wstring line = L"machine reg add HKLM\\Software\\Raised /f";
        // The tool's host path is named through the Z: drive.
        const std::wstring program = L"Z:" + Utf8ToWide(tool);
        if (!CreateProcessW(program.c_str(), line.c_str(), 0, nullptr, &startup, &info)) return false;
        WaitForSingleObject(info.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(info.hProcess, &code);
        // Any nonzero exit becomes ERROR_ACCESS_DENIED, which is the last error AsUser sends back.
        SetLastError(code == 0 ? ERROR_SUCCESS : ERROR_ACCESS_DENIED);
        return code == 0;
    });
    EXPECT_EQ(exitCode, ERROR_ACCESS_DENIED);
}

}  // namespace
