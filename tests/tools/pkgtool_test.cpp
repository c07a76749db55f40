// The package tool from the shell: building a package from a manifest,
// listing its directory, verifying it, and extracting it onto the machine as
// the installer does, with every notification printed.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;
using testing_support::BuildDirectory;
using testing_support::ProgramResult;
using testing_support::RunProgram;

// Four entries whose CRC-32 values are well known: the check value of
// "123456789", the pangram, "abc", and nothing at all. The empty entry
// comes first so that the reader meets it before any data.
const char* const kManifest =
    "# a small package\n"
    "\n"
    "SampleFile\t<SamplePath>\tempty.dat\n"
    "MainProgram\t<InstallPath>\tapp/digits.txt\n"
    "3\t<CommonData>\\Quillon\\Carpentix 7\tfox.txt\r\n"
    "  # temporary pieces\n"
    "TemporaryFile\t<Temporary>\tsetup\\DSetup.dll\n";

// 12 + (4+18+4+24+16) + (4+28+4+26+16) + (4+14+4+64+16) + (4+32+4+22+16)
constexpr const char* kDataOffset = "336";
// dataOffset + 0 + 9 + 43 + 3
constexpr const char* kTotal = "391";

// One record per entry in manifest order: kind, size, CRC-32 in hex, destination and source. The
// source's "/" is stored as "\", and comment, blank and CRLF lines leave no trace.
const char* const kListing =
    "dataOffset 336\n"
    "entryCount 4\n"
    "4\t0\t00000000\t<SamplePath>\tempty.dat\n"
    "1\t9\tCBF43926\t<InstallPath>\tapp\\digits.txt\n"
    "3\t43\t414FA339\t<CommonData>\\Quillon\\Carpentix 7\tfox.txt\n"
    "5\t3\t352441C2\t<Temporary>\tsetup\\DSetup.dll\n";

// Matches the install folder that extract passes, so installed files can be read back under it.
const wchar_t* const kInstallFolder = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";

std::string ReadBytes(const fs::path& file) {
    // A missing file reads as an empty string, which later comparisons then reject.
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    // Parent folders are created first, so sources in subfolders such as app and setup can be
    // written.
    fs::create_directories(file.parent_path());
    // trunc makes sure a shorter rewrite leaves none of the old bytes behind.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Sets an environment variable for the programs a test starts.
class ScopedEnvironment {
public:
    // setenv acts on this process, and the programs started while the object lives inherit it. The
    // third argument, 1, replaces any value already set.
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) { ::setenv(name, value.c_str(), 1); }
    // Copying is refused, so the variable is removed only once, when the single owner is
    // destroyed.
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment() { ::unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the object, as a string literal does.
    const char* name_;
};

class PkgtoolTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // The sources sit in a work folder beside the machine directory, not inside it.
        work_ = machineDirectory().parent_path() / "work";
        WriteSources(work_);
    }

    static void WriteSources(const fs::path& folder) {
        WriteBytes(folder / "package.manifest", kManifest);
        WriteBytes(folder / "empty.dat", "");
        WriteBytes(folder / "app" / "digits.txt", "123456789");
        WriteBytes(folder / "fox.txt", "The quick brown fox jumps over the lazy dog");
        WriteBytes(folder / "setup" / "DSetup.dll", "abc");
    }

    ProgramResult pkgtool(const std::vector<std::string>& args) const {
        return RunProgram(BuildDirectory() / "tools" / "pkgtool", args);
    }

    // Builds the small package and returns its path.
    fs::path built() const {
        const fs::path package = work_ / "small.package";
        // The path is returned even when the build fails; the failure is recorded, and the
        // caller's later checks fail on the missing package.
        const auto result = pkgtool({"build", (work_ / "package.manifest").string(), package.string()});
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return package;
    }

    ProgramResult extract(const fs::path& package) const {
        // The arguments are the install folder, the samples folder name ("Examples" ends up under
        // C:\Users\Public\Desktop) and the temporary folder.
        return pkgtool({"extract", package.string(), "C:\\Program Files (x86)\\Quillon\\Carpentix 7", "Examples",
                        "C:\\Temp\\quillon_{1}"});
    }

    fs::path work_;
};

TEST_F(PkgtoolTest, BuildingIsDeterministicWhereverTheManifestLies) {
    const std::string first = ReadBytes(built());
    ASSERT_GE(first.size(), 4u);
    // The package begins with the bzip2 stream signature, with block size 9.
    EXPECT_EQ(first.substr(0, 4), "BZh9");
    // Building the same sources a second time must give the same bytes.
    EXPECT_EQ(ReadBytes(built()), first);

    // The directory records sources as written, not where they were found.
    const fs::path elsewhere = machineDirectory().parent_path() / "elsewhere" / "deeper";
    WriteSources(elsewhere);
    const auto result = pkgtool({"build", (elsewhere / "package.manifest").string(), (elsewhere / "p").string()});
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // The package built in another folder still matches byte for byte, so no absolute source path
    // gets into it.
    EXPECT_EQ(ReadBytes(elsewhere / "p"), first);
}

TEST_F(PkgtoolTest, ListPrintsTheHeaderAndEveryRecord) {
    const auto result = pkgtool({"list", built().string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, kListing);
}

TEST_F(PkgtoolTest, ListReadsOnlyTheHeader) {
    // Cut inside the file data: the header is still whole.
    const fs::path package = built();
    std::string bytes = ReadBytes(package);
    const fs::path cut = work_ / "cut.package";
    // With the last 8 bytes dropped, listing still succeeds, so list never reads as far as the end
    // of the file data.
    WriteBytes(cut, bytes.substr(0, bytes.size() - 8));
    const auto result = pkgtool({"list", cut.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, kListing);

    // The first 12 bytes alone are not enough to list, and neither are bytes that are no package.
    WriteBytes(cut, bytes.substr(0, 12));
    EXPECT_EQ(pkgtool({"list", cut.string()}).exitCode, 1);
    WriteBytes(cut, "not a package");
    EXPECT_EQ(pkgtool({"list", cut.string()}).exitCode, 1);
}

TEST_F(PkgtoolTest, BadManifestsFailWithTheLineAndLeaveNoPackage) {
    struct Case {
        const char* manifest;
        const char* message;
    };
    // Line numbers count comment and blank lines. The numeric kind 3 is accepted but -1 is not. A
    // "." or ".." element fails with either separator. A source that ends in a separator, or names
    // a folder, is refused.
    const Case cases[] = {
        {"MainProgram\t<InstallPath>\tfox.txt\nProgramFiles\t<InstallPath>\tfox.txt\n", "line 2: unknown kind"},
        {"MainProgram\t<InstallPath>\n", "line 1: expected KIND<TAB>DESTINATION<TAB>SOURCE"},
        {"MainProgram\t<InstallPath>\tfox.txt\textra\n", "line 1: expected"},
        {"# c\n-1\t<InstallPath>\tfox.txt\n", "line 2: unknown kind"},
        {"MainProgram\t<InstallPath>\tapp/\n", "line 1: the source names no file"},
        {"MainProgram\t<InstallPath>\tfox.txt\nProgramFile\t<InstallPath>\\..\\..\\Windows\tfox.txt\n",
         "line 2: the destination has a \".\" or \"..\" element"},
        {"ProgramFile\t<CommonData>/./Quillon\tfox.txt\n", "line 1: the destination has a"},
        {"MainProgram\t<InstallPath>\tmissing.txt\n", "missing.txt: no such file"},
        {"MainProgram\t<InstallPath>\tapp\n", "app: no such file"},
    };
    const fs::path package = work_ / "bad.package";
    for (const Case& c : cases) {
        WriteBytes(work_ / "bad.manifest", c.manifest);
        const auto result = pkgtool({"build", (work_ / "bad.manifest").string(), package.string()});
        EXPECT_EQ(result.exitCode, 1) << c.manifest;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // After a failed build, neither the package nor a .partial file of the same name may
        // remain.
        EXPECT_FALSE(fs::exists(package)) << c.manifest;
        EXPECT_FALSE(fs::exists(work_ / "bad.package.partial")) << c.manifest;
    }
    // A manifest that does not exist fails as well.
    EXPECT_EQ(pkgtool({"build", (work_ / "none.manifest").string(), package.string()}).exitCode, 1);
}

TEST_F(PkgtoolTest, VerifyPassesOnlyForAnIntactPackage) {
    const fs::path package = built();
    EXPECT_EQ(pkgtool({"verify", package.string()}).exitCode, 0);

    const std::string bytes = ReadBytes(package);
    const fs::path damaged = work_ / "damaged.package";
    // A package one byte short, an empty file and one with four extra bytes at the end must each
    // fail verification.
    for (const std::string& variant : {bytes.substr(0, bytes.size() - 1), std::string(), bytes + "tail"}) {
        WriteBytes(damaged, variant);
        EXPECT_EQ(pkgtool({"verify", damaged.string()}).exitCode, 1) << variant.size();
    }
    EXPECT_EQ(pkgtool({"verify", (work_ / "missing.package").string()}).exitCode, 1);
}

TEST_F(PkgtoolTest, ExtractPrintsEveryNotificationAndPlacesTheFiles) {
    const fs::path package = built();
    const auto result = extract(package);
    EXPECT_EQ(result.exitCode, 0) << result.err;
    // The finish line carries the package's size on disk followed by the uncompressed total.
    const std::string compressed = std::to_string(fs::file_size(package));
    // Progress after each file is the data offset plus the sizes so far: 336, then 336 + 9 = 345,
    // 345 + 43 = 388 and 388 + 3 = 391. The empty file gets no progress line. Files land under
    // their own names only, so app\digits.txt goes straight into the install folder. <CommonData>
    // maps to C:\ProgramData.
    EXPECT_EQ(result.out,
              std::string("start\n") +
                  "progress " + kDataOffset + " " + kTotal + "\n"
                  "file_begin 4 C:\\Users\\Public\\Desktop\\Examples\\empty.dat\n"
                  "file_end C:\\Users\\Public\\Desktop\\Examples\\empty.dat\n"
                  "file_begin 1 C:\\Program Files (x86)\\Quillon\\Carpentix 7\\digits.txt\n"
                  "progress 345 " + kTotal + "\n"
                  "file_end C:\\Program Files (x86)\\Quillon\\Carpentix 7\\digits.txt\n"
                  "file_begin 3 C:\\ProgramData\\Quillon\\Carpentix 7\\fox.txt\n"
                  "progress 388 " + kTotal + "\n"
                  "file_end C:\\ProgramData\\Quillon\\Carpentix 7\\fox.txt\n"
                  "file_begin 5 C:\\Temp\\quillon_{1}\\DSetup.dll\n"
                  "progress " + kTotal + " " + kTotal + "\n"
                  "file_end C:\\Temp\\quillon_{1}\\DSetup.dll\n"
                  "finish " + compressed + " " + kTotal + "\n");
    EXPECT_EQ(readFile(L"C:\\Users\\Public\\Desktop\\Examples\\empty.dat"), "");
    // The empty file must exist as a regular file on the host, not merely read back as empty.
    EXPECT_TRUE(fs::is_regular_file(host(L"C:\\Users\\Public\\Desktop\\Examples\\empty.dat")));
    EXPECT_EQ(readFile(std::wstring(kInstallFolder) + L"\\digits.txt"), "123456789");
    EXPECT_EQ(readFile(L"C:\\ProgramData\\Quillon\\Carpentix 7\\fox.txt"), "The quick brown fox jumps over the lazy dog");
    EXPECT_EQ(readFile(L"C:\\Temp\\quillon_{1}\\DSetup.dll"), "abc");
}

TEST_F(PkgtoolTest, ADamagedPackageReportsCodeFourAndWritesNothing) {
    const std::string bytes = ReadBytes(built());
    const fs::path damaged = work_ / "damaged.package";
    WriteBytes(damaged, bytes.substr(0, bytes.size() - 1));
    const auto result = extract(damaged);
    EXPECT_EQ(result.exitCode, 1);
    // Code 4 with an empty path comes right after start, before any file_begin line.
    EXPECT_EQ(result.out, "start\nerror 4 \n");
    // None of the destination folders may exist, so no output was written at all.
    for (const wchar_t* folder : {kInstallFolder, L"C:\\ProgramData\\Quillon", L"C:\\Users\\Public\\Desktop\\Examples",
                                  L"C:\\Temp"}) {
        EXPECT_FALSE(fs::exists(host(folder))) << platform::WideToUtf8(folder);
    }
}

TEST_F(PkgtoolTest, AFailedExtractionEndsWithTheSystemErrorAndThePath) {
    const fs::path package = built();
    // The installation folder cannot be created: ERROR_DISK_FULL (112).
    const ScopedEnvironment faults("INSTALLER_FAULTS", "folder-create:1:112:C:\\Program Files (x86)\\Quillon");
    const auto result = extract(package);
    EXPECT_EQ(result.exitCode, 1);
    const std::string last = "error 1:00000070 C:\\Program Files (x86)\\Quillon\\Carpentix 7\\digits.txt\n";
    // The error must be the last line of output, and no finish line may appear.
    ASSERT_GE(result.out.size(), last.size()) << result.out;
    EXPECT_EQ(result.out.substr(result.out.size() - last.size()), last) << result.out;
    EXPECT_EQ(result.out.find("finish"), std::string::npos);
}

TEST_F(PkgtoolTest, WrongArgumentsPrintUsageAndExitTwo) {
    // The cases are an unknown command and too few or too many arguments for build, list, verify
    // and extract. Each exits 2 with usage on standard error and nothing on standard output.
    const std::vector<std::vector<std::string>> cases{
        {},
        {"pack"},
        {"build", "only.manifest"},
        {"build", "a", "b", "c"},
        {"list"},
        {"verify", "a", "b"},
        {"extract", "p.package"},
        {"extract", "p.package", "C:\\I", "S", "T", "extra"},
    };
    for (const auto& args : cases) {
        const auto result = pkgtool(args);
        EXPECT_EQ(result.exitCode, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(result.err.find("usage: pkgtool"), std::string::npos) << result.err;
        EXPECT_EQ(result.out, "");
    }
}

}  // namespace
