// The resource tool from the shell: attaching windres output, listing, and
// restamping the version resource of a program as tests of other parts do.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/windres_sample.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ProgramResult;

const std::string kWindresRes = [] {
    const auto bytes = testing_support::WindresSampleRes();
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}();

const char* const kWindresListing =
    "\"CUSTOM\"\t5\t0x0407\t2\n"
    "6\t1\t0x0407\t40\n"
    "6\t2\t0x0407\t34\n"
    "10\t\"MYDATA\"\t0x0407\t6\n";

class ResstampToolTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        writeFile(program_, "PROGRAM");
        writeFile(res_, kWindresRes);
    }

    ProgramResult resstamp(const std::vector<std::string>& args) const {
        return testing_support::RunProgram(testing_support::BuildDirectory() / "tools" / "resstamp", args);
    }
    std::string program() const { return host(program_).string(); }
    std::string res() const { return host(res_).string(); }

    // The program's version block; empty when it has none.
    std::vector<std::byte> VersionBlock() const {
        const platform::DWORD size = platform::GetFileVersionInfoSizeW(program_.c_str(), nullptr);
        std::vector<std::byte> block(size);
        if (size == 0 || !platform::GetFileVersionInfoW(program_.c_str(), 0, size, block.data())) return {};
        return block;
    }

    std::optional<std::wstring> VersionString(const std::wstring& path) const {
        const auto block = VersionBlock();
        std::span<const std::byte> value;
        platform::UINT length = 0;
        if (!platform::VerQueryValueW(block, path, &value, &length)) return std::nullopt;
        std::wstring text = platform::Utf16LeBytesToWide(value);
        if (!text.empty() && text.back() == L'\0') text.pop_back();
        return text;
    }

    std::optional<platform::VS_FIXEDFILEINFO> FixedPart() const {
        const auto block = VersionBlock();
        std::span<const std::byte> value;
        platform::UINT length = 0;
        if (!platform::VerQueryValueW(block, L"\\", &value, &length)) return std::nullopt;
        platform::VS_FIXEDFILEINFO fixed{};
        std::memcpy(&fixed, value.data(), sizeof fixed);
        return fixed;
    }

    const std::wstring program_ = L"C:\\Programs\\Carpentix.exe";
    const std::wstring res_ = L"C:\\Build\\sample.res";
};

TEST_F(ResstampToolTest, AttachListAndStrip) {
    ASSERT_EQ(resstamp({"attach", program(), res()}).exitCode, 0);
    const auto listed = resstamp({"list", program()});
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.out, kWindresListing);
    EXPECT_EQ(resstamp({"list", res()}).out, kWindresListing);
    EXPECT_EQ(readFile(program_).substr(0, 7), "PROGRAM");

    // Attaching again replaces; stripping leaves the program bytes.
    ASSERT_EQ(resstamp({"attach", program(), res()}).exitCode, 0);
    EXPECT_EQ(readFile(program_).size(), 7 + kWindresRes.size() + 16);
    ASSERT_EQ(resstamp({"strip", program()}).exitCode, 0);
    EXPECT_EQ(readFile(program_), "PROGRAM");
}

TEST_F(ResstampToolTest, RefusesWhatIsNotARes) {
    writeFile(L"C:\\Build\\cut.res", kWindresRes.substr(0, 100));
    for (const std::wstring& bad : {std::wstring(L"C:\\Build\\cut.res"), program_, std::wstring(L"C:\\Build\\none.res")}) {
        const auto result = resstamp({"attach", program(), host(bad).string()});
        EXPECT_EQ(result.exitCode, 1) << platform::WideToUtf8(bad);
        EXPECT_NE(result.err.find("resstamp:"), std::string::npos);
    }
    EXPECT_EQ(readFile(program_), "PROGRAM");
}

TEST_F(ResstampToolTest, VersionStampsAPlainProgram) {
    const auto result = resstamp({"version", program(), "--file-version", "7.10.16.1", "--flags", "0x0A",
                                  "--translation", "0400:04b0", "--string", "040004b0:ProductName=Carpentix",
                                  "--string", "040004b0:ProductVersion=7.11 b\xc3\xaata"});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    const auto fixed = FixedPart();
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x0007000Au);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00100001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x0007000Au);  // the file version unless given
    EXPECT_EQ(fixed->dwFileFlags, 0x0Au);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(VersionString(L"\\StringFileInfo\\040004b0\\ProductVersion"), L"7.11 b\u00eata");
    EXPECT_EQ(readFile(program_).substr(0, 7), "PROGRAM");
}

TEST_F(ResstampToolTest, VersionKeepsEveryOtherResource) {
    ASSERT_EQ(resstamp({"attach", program(), res()}).exitCode, 0);
    ASSERT_EQ(resstamp({"version", program(), "--file-version", "1.2.3.4"}).exitCode, 0);
    ASSERT_EQ(resstamp({"version", program(), "--no-fixed", "--translation", "0409:04e4", "--string",
                        "040904e4:ProductName=Other"})
                  .exitCode,
              0);
    EXPECT_FALSE(FixedPart());
    EXPECT_EQ(VersionString(L"\\StringFileInfo\\040904e4\\ProductName"), L"Other");
    const auto listed = resstamp({"list", program()}).out;
    EXPECT_EQ(listed.substr(0, std::string(kWindresListing).size()), kWindresListing);
    EXPECT_NE(listed.find("16\t1\t0x0000\t"), std::string::npos) << listed;

    ASSERT_EQ(resstamp({"version", program(), "--remove"}).exitCode, 0);
    EXPECT_TRUE(VersionBlock().empty());
    EXPECT_EQ(resstamp({"list", program()}).out, kWindresListing);
}

// One numbered resource is replaced in place of its former self, in its
// language; an absent one is added; the others stay as they were.
TEST_F(ResstampToolTest, ReplaceTakesOneResourceFromAFile) {
    ASSERT_EQ(resstamp({"attach", program(), res()}).exitCode, 0);
    writeFile(L"C:\\Build\\package.bin", "a larger package");
    ASSERT_EQ(resstamp({"replace", program(), "10", "1", host(L"C:\\Build\\package.bin").string()}).exitCode, 0);
    ASSERT_EQ(resstamp({"replace", program(), "260", "134", host(L"C:\\Build\\package.bin").string()}).exitCode, 0);
    const std::string listed = resstamp({"list", program()}).out;
    EXPECT_NE(listed.find("260\t134\t0x0000\t16\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("6\t1\t0x0407\t40\n"), std::string::npos) << listed;
    EXPECT_NE(listed.find("10\t\"MYDATA\"\t0x0407\t6\n"), std::string::npos) << listed;
    EXPECT_EQ(readFile(program_).substr(0, 7), "PROGRAM");
    EXPECT_EQ(resstamp({"replace", program(), "260", "x", res()}).exitCode, 2);
}

TEST_F(ResstampToolTest, WrongArgumentsPrintUsageAndExitTwo) {
    const std::vector<std::vector<std::string>> cases{
        {}, {"frobnicate"}, {"attach", "x"}, {"list"}, {"strip"}, {"version"},
        {"version", program(), "--file-version", "7.10"}, {"version", program(), "--translation", "0400"},
        {"version", program(), "--string", "no-colon"}, {"version", program(), "--flags", "x"},
        {"version", program(), "--flags"}, {"version", program(), "--unknown", "1"},
    };
    for (const auto& args : cases) {
        const auto result = resstamp(args);
        EXPECT_EQ(result.exitCode, 2) << (args.empty() ? "" : args.back());
        EXPECT_NE(result.err.find("usage: resstamp"), std::string::npos) << result.err;
    }
    EXPECT_EQ(readFile(program_), "PROGRAM");
}

}  // namespace
