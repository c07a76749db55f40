// A fault sweep over one quick installation: one layer call at a time is
// made to fail (the first create, write and read-back of every package
// entry, the registry, process, attribute and shortcut calls), each on a
// fresh machine that already holds one of the user's own data files. A
// failure during the extraction must leave the machine exactly as before,
// a later one must show on its step's log line while the rest completes,
// and no run may crash or lose the user's data. Once per package entry,
// Install is pressed again after the failed extraction and must succeed.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/file.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "tests/e2e/installer_fixture.h"
#include "tests/support/machine_snapshot.h"
#include "tests/sweep/fault_points.h"
#include "tests/sweep/install_log.h"
#include "tests/sweep/package_entries.h"

namespace {

using namespace e2e;
using sweep::Call;
using sweep::FaultPoint;
using sweep::Outcome;
using sweep::PackageEntry;

constexpr unsigned kInjectedError = 5;
const std::string kInjectedCode = "1:00000005";
const std::string kOwnData = "the user's own data, kept from an earlier installation\n";

const std::vector<PackageEntry>& Entries() {
    static const std::vector<PackageEntry> entries =
        sweep::ReadManifest(std::filesystem::path(CARPENTIX_SWEEP_PRODUCT_DIR) / "package.manifest");
    return entries;
}

std::wstring ShellFolder(int csidl) {
    std::array<wchar_t, platform::MAX_PATH> path{};
    if (platform::SHGetFolderPathW(nullptr, csidl, nullptr, 0, path.data()) != 0) return {};
    return path.data();
}

// Where the run's work folder and backup folder are made: the system's
// temporary folder.
std::wstring WorkFolderParent() { return ShellFolder(platform::CSIDL_WINDOWS) + L"\\Temp\\"; }

bool IsTemporary(const PackageEntry& entry) { return entry.kind == "TemporaryFile"; }

// The folder an entry goes to on this machine; the temporary work folder's
// name is the run's own, so its files are aimed at through the prefix all
// work folders share.
std::wstring TargetFolder(const PackageEntry& entry) {
    const std::wstring destination = platform::Utf8ToWide(entry.destination);
    const std::size_t close = destination.find(L'>');
    const std::wstring macro = destination.substr(0, close + 1);
    const std::wstring rest = destination.substr(close + 1);
    if (macro == L"<InstallPath>") return kProductFolder + rest;
    if (macro == L"<CommonData>") return ShellFolder(platform::CSIDL_COMMON_APPDATA) + rest;
    if (macro == L"<UserData>") return ShellFolder(platform::CSIDL_APPDATA) + rest;
    if (macro == L"<SamplePath>") {
        return ShellFolder(platform::CSIDL_COMMON_DESKTOPDIRECTORY) + L"\\Carpentix Examples" + rest;
    }
    ADD_FAILURE() << "the sweep knows no folder for " << entry.destination;
    return {};
}

std::wstring TargetPath(const PackageEntry& entry) {
    return TargetFolder(entry) + L"\\" + platform::Utf8ToWide(entry.fileName());
}

// The rule's prefix and count for a call on a package entry. The files of
// the work folder share one prefix, so their counts start after the calls
// on the work folder's earlier files (two opens each: write, read-back).
std::pair<std::wstring, unsigned> EntryTarget(const FaultPoint& point, std::uint64_t dataOffset) {
    const std::vector<PackageEntry>& entries = Entries();
    const PackageEntry& target = entries[*point.entry];
    unsigned creates = 0;
    unsigned writes = 0;
    unsigned reads = 0;
    std::uint64_t offset = dataOffset;
    sweep::EntryCalls calls;
    for (std::size_t i = 0; i <= *point.entry; ++i) {
        calls = sweep::CallsOn(offset, entries[i].size);
        offset += entries[i].size;
        if (i == *point.entry || !IsTemporary(entries[i]) || !IsTemporary(target)) continue;
        creates += 2;
        writes += calls.writes;
        reads += calls.reads;
    }
    const std::wstring prefix = IsTemporary(target) ? WorkFolderParent() + L"quillon_{" : TargetPath(target);
    if (point.operation == "file-create") return {prefix, creates + 1};
    if (point.operation == "file-read") return {prefix, reads + 1};
    const unsigned within = point.call == Call::First ? 1 : point.call == Call::Middle ? (calls.writes + 1) / 2
                                                                                        : calls.writes;
    return {prefix, writes + within};
}

std::string RuleFor(const FaultPoint& point, const std::wstring& ownFile) {
    std::wstring path = point.path;
    unsigned nth = point.nth;
    if (point.ownFile) {
        path = ownFile;
    } else if (point.entry) {
        const std::uint64_t dataOffset = sweep::ListedDataOffset(BuildDirectory() / "tools" / "pkgtool",
                                                                 BuildDirectory() / "product" / "Carpentix.package");
        std::tie(path, nth) = EntryTarget(point, dataOffset);
    } else if (path.starts_with(L"<Backups>")) {
        path = WorkFolderParent() + L"quillon_backup_" + path.substr(std::wstring_view(L"<Backups>").size());
    }
    return point.operation + ":" + std::to_string(nth) + ":" + std::to_string(kInjectedError) + ":" +
           platform::WideToUtf8(path);
}

std::string Failures(const std::vector<sweep::LogLine>& lines) {
    std::string failed;
    for (const auto& line : lines) {
        if (line.end == "Failed") failed += line.step + "\n";
    }
    return failed;
}

class InstallSweepTest : public InstallerRunTest, public testing::WithParamInterface<FaultPoint> {
protected:
    // Install, then a stop until the test has looked. Then, after a failed
    // extraction, Exit (confirmed) or Install again, Next and Exit; after a
    // completed installation, Next to the end page and Exit.
    std::string Script(const fs::path& go) const {
        const FaultPoint& point = GetParam();
        const std::string then = point.outcome != Outcome::RolledBack ? "press next\npress exit\n"
                                 : point.installAgain                 ? "press next\npress next\npress exit\n"
                                                                      : "press exit\nanswer yes\n";
        return "press next\npress next\npress next\nwait-for " + go.string() + "\n" + then;
    }

    bool WaitsForTest(std::chrono::seconds limit) const {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            if (ReadText(transcript()).find("\nwait-for: ") != std::string::npos) return true;
            std::this_thread::sleep_for(20ms);
        }
        return false;
    }

    void ExpectRolledBack(const std::string& text, const testing_support::MachineSnapshot& before) const {
        EXPECT_EQ(testing_support::Difference(before, testing_support::TakeSnapshot({})), "");
        const auto lines = sweep::EndedLogLines(text);
        ASSERT_FALSE(lines.empty()) << text;
        const PackageEntry& entry = Entries()[*GetParam().entry];
        EXPECT_EQ(lines.back().end, "Failed") << text;
        EXPECT_TRUE(lines.back().step.starts_with("Copying File  ")) << lines.back().step;
        EXPECT_NE(lines.back().step.find("\\" + entry.fileName()), std::string::npos) << lines.back().step;
        EXPECT_EQ(Failures(lines), lines.back().step + "\n");
        EXPECT_NE(text.find("text page4.1003: Installation failed (Error Code " + kInjectedCode + ")."),
                  std::string::npos)
            << text;
    }

    // The run went to its last step; only the point's step failed.
    void ExpectCompleted(const std::string& text) const {
        const auto lines = sweep::EndedLogLines(text);
        ASSERT_FALSE(lines.empty()) << text;
        EXPECT_EQ(lines.back().step, "Installation Data Writing...") << text;
        const FaultPoint& point = GetParam();
        EXPECT_EQ(Failures(lines), point.outcome == Outcome::StepFails ? point.failedStep + "\n" : "") << text;
        EXPECT_NE(text.find("text page4.1003: Click on 'Next' to continue.\n"), std::string::npos) << text;
    }

    void ExpectUserData(const std::wstring& ownFile) const {
        EXPECT_EQ(readFile(ownFile), kOwnData);
        for (const PackageEntry& entry : Entries()) {
            if (entry.kind == "UserDataFile") {
                EXPECT_TRUE(fs::exists(host(TargetPath(entry)))) << entry.source;
            }
        }
    }
};

TEST_P(InstallSweepTest, TheFailureIsHandled) {
    const FaultPoint& point = GetParam();
    // The machine as a new one is once the installer has started once, with
    // the user's own copy of one data file.
    ASSERT_EQ(RunInstaller("press exit\nanswer yes\n").exitCode, 0);
    const std::wstring ownFile = TargetPath(Entries()[sweep::OwnFileEntry(Entries(), point)]);
    writeFile(ownFile, kOwnData);
    const std::string rule = RuleFor(point, ownFile);
    SCOPED_TRACE(rule);
    const auto before = testing_support::TakeSnapshot({});

    const fs::path go = work() / "go";
    ::setenv("INSTALLER_FAULTS", rule.c_str(), 1);
    auto installer = StartInstaller("installer", Script(go));
    ::unsetenv("INSTALLER_FAULTS");
    ASSERT_TRUE(WaitsForTest(120s)) << ReadText(transcript());
    const std::string firstRun = ReadText(transcript());
    if (point.outcome == Outcome::RolledBack) {
        ExpectRolledBack(firstRun, before);
        EXPECT_EQ(readFile(ownFile), kOwnData);
    } else {
        ExpectCompleted(firstRun);
        ExpectUserData(ownFile);
    }

    std::ofstream(go) << "";
    const ProgramResult result = installer->Wait();
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string text = ReadText(transcript());
    const std::string rest = text.substr(firstRun.size());
    EXPECT_EQ(readFile(ownFile), kOwnData);
    if (point.outcome == Outcome::RolledBack && !point.installAgain) {
        EXPECT_NE(rest.find("text: Installation is not complete."), std::string::npos) << rest;
        EXPECT_TRUE(text.ends_with("frame-end: 2\n")) << rest;
        return;
    }
    EXPECT_TRUE(text.ends_with("frame-end: 1\n")) << rest;
    // Install pressed again, without the failure: everything goes well.
    if (point.installAgain) {
        EXPECT_EQ(Failures(sweep::EndedLogLines(rest)), "") << rest;
    }
    if (point.logWritten) {
        EXPECT_TRUE(fs::exists(host(std::wstring(kProductFolder) + L"\\Uninstall.ulog")));
    }
    ExpectUserData(ownFile);
}

INSTANTIATE_TEST_SUITE_P(OneQuickInstallation, InstallSweepTest, testing::ValuesIn(sweep::FaultPoints(Entries())),
                         [](const testing::TestParamInfo<FaultPoint>& point) { return point.param.name; });

}  // namespace
