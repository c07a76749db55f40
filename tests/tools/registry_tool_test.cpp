// machine reg: the registry from the shell, in the reg tool's syntax and
// output, run as the real program.

#include <string>
#include <vector>

#include "platform/registry.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

using namespace platform;
using testing_support::MachineTest;
using testing_support::ProgramResult;
using testing_support::RunProgram;

class RegistryToolTest : public MachineTest {
protected:
    static ProgramResult reg(std::vector<std::string> args) {
        args.insert(args.begin(), "reg");
        return RunProgram(testing_support::BuildDirectory() / "tools" / "machine", args);
    }

    void add(const std::vector<std::string>& args) const {
        std::vector<std::string> all{"add"};
        all.insert(all.end(), args.begin(), args.end());
        const ProgramResult r = reg(all);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "The operation completed successfully.\n");
    }
};

constexpr const char* kNotFound = "ERROR: The system was unable to find the specified registry key or value.\n";

TEST_F(RegistryToolTest, AddedValuesOfEveryTypeAreQueriedInRegFormat) {
    add({"HKLM\\Software\\Quillon", "/v", "Carpentix 7 Path", "/d", "C:\\Program Files (x86)\\Quillon\\Carpentix.exe"});
    add({"HKLM\\Software\\Quillon", "/v", "Count", "/t", "REG_DWORD", "/d", "0x1A", "/f"});
    add({"HKLM\\Software\\Quillon", "/v", "Big", "/t", "reg_qword", "/d", "4294967296", "/f"});
    add({"HKLM\\Software\\Quillon", "/v", "Blob", "/t", "REG_BINARY", "/d", "00ff10", "/f"});
    add({"HKLM\\Software\\Quillon", "/v", "List", "/t", "REG_MULTI_SZ", "/d", "a\\0b\\0c", "/f"});
    add({"HKLM\\Software\\Quillon", "/v", "Expand", "/t", "REG_EXPAND_SZ", "/d", "%TEMP%\\x", "/f"});
    add({"HKEY_LOCAL_MACHINE\\Software\\Quillon", "/ve", "/d", "default text", "/f"});
    add({"HKLM\\Software\\Quillon\\Sub"});

    const ProgramResult r = reg({"query", "HKLM\\Software\\Quillon"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out,
              "\n"
              "HKEY_LOCAL_MACHINE\\Software\\Quillon\n"
              "    Carpentix 7 Path    REG_SZ    C:\\Program Files (x86)\\Quillon\\Carpentix.exe\n"
              "    Count    REG_DWORD    0x1a\n"
              "    Big    REG_QWORD    0x100000000\n"
              "    Blob    REG_BINARY    00FF10\n"
              "    List    REG_MULTI_SZ    a\\0b\\0c\n"
              "    Expand    REG_EXPAND_SZ    %TEMP%\\x\n"
              "    (Default)    REG_SZ    default text\n"
              "\n"
              "HKEY_LOCAL_MACHINE\\Software\\Quillon\\Sub\n");

    // What the tool wrote is what a program reads: UTF-16LE with terminators.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quillon", 0, KEY_READ, &key), 0);
    BYTE data[32] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    ASSERT_EQ(RegQueryValueExW(key, L"List", &type, data, &size), 0);
    EXPECT_EQ(type, REG_MULTI_SZ);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(data), size), std::string("a\0\0\0b\0\0\0c\0\0\0\0\0", 14));
    RegCloseKey(key);
}

TEST_F(RegistryToolTest, QueryOfOneValueAndOfTheDefault) {
    add({"HKCU\\Software\\Tool", "/v", "MixedName", "/t", "REG_DWORD", "/d", "7"});
    ProgramResult r = reg({"query", "hkcu\\software\\tool", "/v", "mixedname"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "\nHKEY_CURRENT_USER\\software\\tool\n    MixedName    REG_DWORD    0x7\n\n");

    r = reg({"query", "HKCU\\Software\\Tool", "/ve"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "\nHKEY_CURRENT_USER\\Software\\Tool\n    (Default)    REG_SZ    (value not set)\n\n");

    r = reg({"query", "HKCU\\Software\\Tool", "/v", "Missing"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, kNotFound);
}

TEST_F(RegistryToolTest, ClassesRootAndUsersAreNamedInFull) {
    add({"HKCR\\.cpx", "/ve", "/d", "Carpentix.Document"});
    const ProgramResult r = reg({"query", "HKCR\\.cpx"});
    EXPECT_EQ(r.out, "\nHKEY_CLASSES_ROOT\\.cpx\n    (Default)    REG_SZ    Carpentix.Document\n\n");
    EXPECT_EQ(reg({"query", "HKLM\\Software\\Classes\\.cpx", "/ve"}).exitCode, 0);
}

TEST_F(RegistryToolTest, DeleteRemovesValuesAndWholeKeys) {
    add({"HKLM\\Software\\Quillon\\Deep\\Er", "/v", "a", "/d", "1"});
    add({"HKLM\\Software\\Quillon", "/v", "b", "/d", "2"});
    add({"HKLM\\Software\\Quillon", "/v", "c", "/d", "3"});

    ProgramResult r = reg({"delete", "HKLM\\Software\\Quillon", "/v", "b", "/f"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "The operation completed successfully.\n");
    r = reg({"delete", "HKLM\\Software\\Quillon", "/v", "b", "/f"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, kNotFound);

    EXPECT_EQ(reg({"delete", "HKLM\\Software\\Quillon", "/va", "/f"}).exitCode, 0);
    EXPECT_EQ(reg({"query", "HKLM\\Software\\Quillon"}).out,
              "\nHKEY_LOCAL_MACHINE\\Software\\Quillon\n\nHKEY_LOCAL_MACHINE\\Software\\Quillon\\Deep\n");

    EXPECT_EQ(reg({"delete", "HKLM\\Software\\Quillon", "/f"}).exitCode, 0);
    r = reg({"query", "HKLM\\Software\\Quillon"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, kNotFound);
}

TEST_F(RegistryToolTest, AnswerNoToAPromptChangesNothing) {
    add({"HKLM\\Software\\Quillon", "/v", "kept", "/d", "1"});
    // Standard input is empty: the question is answered with nothing.
    const ProgramResult r = reg({"delete", "HKLM\\Software\\Quillon"});
    EXPECT_NE(r.exitCode, 0);
    EXPECT_EQ(reg({"query", "HKLM\\Software\\Quillon", "/v", "kept"}).exitCode, 0);
}

TEST_F(RegistryToolTest, WrongArgumentsPrintTheUsageAndExitWithTwo) {
    const std::vector<std::vector<std::string>> cases{
        {},
        {"query"},
        {"frobnicate", "HKLM\\Software"},
        {"query", "HKXX\\Software"},
        {"query", "Software"},
        {"query", "HKLM\\Software", "/v"},
        {"query", "HKLM\\Software", "/v", "a", "/ve"},
        {"query", "HKLM\\Software", "/z"},
        {"add", "HKLM\\Software\\X", "/t", "REG_WHATEVER"},
        {"add", "HKLM\\Software\\X", "/t", "REG_DWORD", "/d", "0x100000000"},
        {"add", "HKLM\\Software\\X", "/t", "REG_DWORD", "/d", "-1"},
        {"add", "HKLM\\Software\\X", "/t", "REG_BINARY", "/d", "abc"},
        {"add", "HKLM\\Software\\X", "/t", "REG_BINARY", "/d", "zz"},
        {"delete", "HKLM", "/f"},
    };
    for (const auto& args : cases) {
        const ProgramResult r = reg(args);
        std::string shown;
        for (const auto& a : args) shown += a + " ";
        EXPECT_EQ(r.exitCode, 2) << shown;
        EXPECT_EQ(r.err.rfind("usage: machine reg", 0), 0u) << shown << r.err;
    }
    EXPECT_EQ(reg({"query", "HKLM\\Software\\X"}).exitCode, 1);  // none of them created anything
}

}  // namespace
