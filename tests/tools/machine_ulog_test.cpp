// machine ulog from the shell: what an uninstall log lists, read by the
// uninstaller's reader, and its answer to logs read in part and missing files.

#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

using testing_support::BuildDirectory;
using testing_support::RunProgram;

// A log as the installer writes it: byte order mark, UTF-16LE, CRLF lines.
std::string Utf16Log(const std::wstring& text) {
    // The byte order mark is added here by hand, in front of the UTF-16LE text.
    const auto bytes = platform::WideToUtf16LeBytes(text, false);
    return "\xFF\xFE" + std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// There are six header lines. The Install line gives the product, and the Install Path and
// Shortcut Path lines give the two folders the tool prints.
const std::wstring kHeader =
    L"// Uninstall Log File v1\r\n"
    L"// ############ WARNING: Do not delete or modify this file. ############\r\n"
    L"// Install Carpentix 7.10p\r\n"
    L"// Install Path : C:\\Apps\\Carpentix\r\n"
    L"// Shortcut Path : C:\\Menu\\Carpentix\r\n"
    L"// ----------------------------------------------------------------------------------------\r\n";

class MachineUlogTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // Puts the files the log names on the machine before each test.
        writeFile(L"C:\\Apps\\Carpentix\\Carpentix.exe", "program");
        writeFile(L"C:\\Menu\\Carpentix\\Carpentix.lnk", "link");
    }
    testing_support::ProgramResult ulog(const std::vector<std::string>& args) {
        std::vector<std::string> all{"ulog"};
        all.insert(all.end(), args.begin(), args.end());
        return RunProgram(BuildDirectory() / "tools" / "machine", all);
    }
};

TEST_F(MachineUlogTest, PrintsTheInstallationAndEveryEntryByKind) {
    // Each entry line has three colon-separated fields, then " -- " and a path, and ends in CRLF
    // like the header.
    writeFile(L"C:\\Apps\\Carpentix\\Uninstall.ulog",
              Utf16Log(kHeader + L"0000:00ff:1 -- C:\\Apps\\Carpentix\r\n"
                                 L"0001:0101:1 -- C:\\Apps\\Carpentix\\Carpentix.exe\r\n"
                                 L"0002:02ff:1 -- C:\\Menu\\Carpentix\\Carpentix.lnk\r\n"
                                 L"0003:05ff:1 -- HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Carpentix 7\r\n"));
    const auto result = ulog({"C:\\Apps\\Carpentix\\Uninstall.ulog"});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The header gives the first three lines of output, then one line per entry in log order. The
    // uninstall-key entry is printed without its path.
    EXPECT_EQ(result.out,
              "install: Carpentix 7.10p\n"
              "install-folder: C:\\Apps\\Carpentix\n"
              "shortcut-folder: C:\\Menu\\Carpentix\n"
              "folder: C:\\Apps\\Carpentix\n"
              "file: C:\\Apps\\Carpentix\\Carpentix.exe\n"
              "program-shortcut: C:\\Menu\\Carpentix\\Carpentix.lnk\n"
              "uninstall-key\n");
}

TEST_F(MachineUlogTest, ALogReadInPartAMissingFileAndBadArgumentsAreReported) {
    // A line that is no entry stops the reader: the folder entry before it is still printed, and
    // the file entry after it is not.
    writeFile(L"C:\\Apps\\Carpentix\\Uninstall.ulog",
              Utf16Log(kHeader + L"0000:00ff:1 -- C:\\Apps\\Carpentix\r\n"
                                 L"this line is no entry\r\n"
                                 L"0001:0101:1 -- C:\\Apps\\Carpentix\\Carpentix.exe\r\n"));
    const auto partial = ulog({"C:\\Apps\\Carpentix\\Uninstall.ulog"});
    // Reading only part of the log counts as failure with exit 1, yet the output read so far is
    // kept.
    EXPECT_EQ(partial.exitCode, 1);
    EXPECT_NE(partial.out.find("folder: C:\\Apps\\Carpentix\n"), std::string::npos) << partial.out;
    EXPECT_EQ(partial.out.find("file: "), std::string::npos) << partial.out;
    // The last line reports where reading stopped; six header lines and the folder entry come
    // before the bad line.
    EXPECT_TRUE(partial.out.ends_with("stopped-at-line: 7\n")) << partial.out;

    const auto missing = ulog({"C:\\Apps\\missing.ulog"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_EQ(missing.out, "");
    // A missing log leaves standard output empty and names the read failure on standard error.
    EXPECT_NE(missing.err.find("cannot read the file"), std::string::npos) << missing.err;

    const auto usage = ulog({});
    // Without a path the tool prints its usage and exits 2.
    EXPECT_EQ(usage.exitCode, 2);
    EXPECT_NE(usage.err.find("usage: machine ulog WINPATH"), std::string::npos) << usage.err;
}

}  // namespace
