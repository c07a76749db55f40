// machine acl: the DACL of a file or folder as text, from the shell.

#include "platform/file.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::BuildDirectory;
using testing_support::RunProgram;

class AclToolTest : public testing_support::MachineTest {
protected:
    testing_support::ProgramResult machine(const std::vector<std::string>& args) {
        return RunProgram(BuildDirectory() / "tools" / "machine", args);
    }
};

TEST_F(AclToolTest, PrintsTheDaclOfTheDriveRootAndOfWhatInheritsFromIt) {
    const auto root = machine({"acl", "C:\\"});
    ASSERT_EQ(root.exitCode, 0) << root.err;
    EXPECT_EQ(root.out,
              "D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)(A;;LC;;;AU)\n");

    ASSERT_TRUE(platform::CreateDirectoryW(L"C:\\Data"));
    const auto folder = machine({"acl", "c:/data"});
    ASSERT_EQ(folder.exitCode, 0) << folder.err;
    EXPECT_EQ(folder.out,
              "D:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)"
              "(A;OICIIOID;SDGXGWGR;;;AU)\n");
}

TEST_F(AclToolTest, AMissingFileOrWrongArguments) {
    const auto missing = machine({"acl", "C:\\nothing.txt"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "File not found - C:\\nothing.txt\n");
    for (const auto& args : std::vector<std::vector<std::string>>{{"acl"}, {"acl", "a", "b"}}) {
        const auto result = machine(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("usage: machine acl WINPATH"), std::string::npos) << result.err;
    }
}

}  // namespace
