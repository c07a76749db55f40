// The machine tool from the shell: settings, paths, and its answers to
// wrong arguments.

#include "platform/posix/machine.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::BuildDirectory;
using testing_support::RunProgram;

class MachineToolTest : public testing_support::MachineTest {
protected:
    testing_support::ProgramResult machine(const std::vector<std::string>& args) {
        return RunProgram(BuildDirectory() / "tools" / "machine", args);
    }
};

TEST_F(MachineToolTest, WrongArgumentsPrintUsageAndExitTwo) {
    // The cases cover an unknown command, set without a value, get with two names, path without
    // one, init with an extra argument, and reg, reg query or attrib with too few arguments.
    const std::vector<std::vector<std::string>> cases{
        {}, {"frobnicate"}, {"set", "user.name"}, {"get", "a", "b"}, {"path"}, {"init", "extra"},
        {"reg"}, {"reg", "query"}, {"attrib"},
    };
    for (const auto& args : cases) {
        const auto result = machine(args);
        // The first case is empty and has no command to show in the failure message.
        EXPECT_EQ(result.exitCode, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(result.err.find("usage: machine"), std::string::npos) << result.err;
    }
}

TEST_F(MachineToolTest, SetThenGetRoundTripsAndBadValuesAreRefused) {
    EXPECT_EQ(machine({"set", "user.langid", "0x0407"}).exitCode, 0);
    const auto got = machine({"get", "user.langid"});
    EXPECT_EQ(got.exitCode, 0);
    EXPECT_EQ(got.out, "0x0407\n");
    // setting() reads the stored value directly, so the round trip is checked without relying only
    // on the tool's own get.
    EXPECT_EQ(testing_support::MachineTest::setting("user.langid"), "0x0407");

    // token.elevated accepts only yes or no. Refusing a value exits 1, and so does asking for a
    // name that is not known.
    const auto bad = machine({"set", "token.elevated", "perhaps"});
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.err.find("yes or no"), std::string::npos);
    EXPECT_EQ(machine({"get", "no.such"}).exitCode, 1);
}

TEST_F(MachineToolTest, GetWithoutNameListsEverySetting) {
    const auto result = machine({"get"});
    ASSERT_EQ(result.exitCode, 0);
    for (const auto& info : platform::posix::KnownSettings()) {
        // Each known setting must appear as "name = " in the listing, whatever its value.
        EXPECT_NE(result.out.find(info.name + " = "), std::string::npos) << info.name;
    }
}

TEST_F(MachineToolTest, PathFindsExistingNamesWhateverTheirCase) {
    // The lower-case drive, mixed separators and "X86" must resolve to the folder with its stored
    // letter case, under drive_c of the machine directory.
    const auto result = machine({"path", "c:/program files (X86)\\New Folder"});
    ASSERT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, (machineDirectory() / "drive_c" / "Program Files (x86)" / "New Folder").string() + "\n");
    // A path that matches nothing, here on Q:, exits 1.
    EXPECT_EQ(machine({"path", "Q:\\nowhere"}).exitCode, 1);
}

}  // namespace
