// The product's main program as the installer and the uninstaller meet it:
// its version resource, its registration run and its place in the instance
// counter while it runs. The program really runs, installed on the test's
// machine; this test program carries the installer's resources, so it counts
// in the same counter, as the installer does.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "app/associations.h"
#include "app/identity.h"
#include "app/instance_counter.h"
#include "app/version_info.h"
#include "journal/undo.h"
#include "platform/error.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "platform/posix/hostpath.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::BuildDirectory;

const std::wstring kProgramFolder = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
const std::wstring kInstalledProgram = kProgramFolder + L"\\Carpentix.exe";
const std::wstring kCloseFile = kProgramFolder + L"\\Carpentix.close";

fs::path BuiltProgram() { return BuildDirectory() / "product" / "Carpentix.exe"; }

template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds limit = 10s) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// A product started from the host, so that the test can signal it; killed
// and reaped if a failing test leaves it running.
class RunningProgram {
public:
    RunningProgram(const fs::path& program, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), program.string());
        std::vector<char*> argv;
        for (auto& argument : arguments) argv.push_back(argument.data());
        argv.push_back(nullptr);
        if (::posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;
    ~RunningProgram() {
        if (pid_ != 0 && !status_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }

    bool started() const { return pid_ != 0; }
    void signal(int number) const { ::kill(pid_, number); }

    // Its exit status when it ends within the limit.
    std::optional<int> waitForExit(std::chrono::milliseconds limit = 10s) {
        Eventually([this] { return poll(); }, limit);
        return status_;
    }
    bool stillRunning() { return !poll(); }

private:
    bool poll() {
        if (status_) return true;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
        status_ = status;
        return true;
    }

    pid_t pid_ = 0;
    std::optional<int> status_;
};

// A text value below HKEY_CLASSES_ROOT as stored, terminating null and all;
// nullopt when the key or value is missing or not a text.
std::optional<std::wstring> ClassesText(const std::wstring& key, const wchar_t* name) {
    platform::HKEY handle = nullptr;
    if (platform::RegOpenKeyExW(platform::HKEY_CLASSES_ROOT, key.c_str(), 0, platform::KEY_READ, &handle) !=
        platform::ERROR_SUCCESS) {
        return std::nullopt;
    }
    platform::DWORD type = 0;
    platform::DWORD size = 0;
    std::vector<platform::BYTE> bytes;
    std::optional<std::wstring> text;
    if (platform::RegQueryValueExW(handle, name, &type, nullptr, &size) == platform::ERROR_SUCCESS) {
        bytes.resize(size);
        if (platform::RegQueryValueExW(handle, name, &type, bytes.data(), &size) == platform::ERROR_SUCCESS &&
            type == platform::REG_SZ) {
            text = platform::Utf16LeBytesToWide(std::as_bytes(std::span(bytes)));
        }
    }
    platform::RegCloseKey(handle);
    return text;
}

bool ClassesKeyExists(const std::wstring& key) {
    platform::HKEY handle = nullptr;
    if (platform::RegOpenKeyExW(platform::HKEY_CLASSES_ROOT, key.c_str(), 0, platform::KEY_READ, &handle) !=
        platform::ERROR_SUCCESS) {
        return false;
    }
    platform::RegCloseKey(handle);
    return true;
}

bool EndedWith(std::optional<int> status, int code) {
    return status && WIFEXITED(*status) && WEXITSTATUS(*status) == code;
}

class ProductTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        const fs::path installed = host(kInstalledProgram);
        fs::create_directories(installed.parent_path());
        fs::copy_file(BuiltProgram(), installed);
        counter_.emplace();
    }
    void TearDown() override {
        counter_.reset();
        MachineTest::TearDown();
    }

    fs::path installedProgram() const { return host(kInstalledProgram); }
    bool closeFileExists() const { return fs::exists(host(kCloseFile)); }

    // Waits until the counter shows this test and the product.
    bool productCounted() {
        return Eventually([this] { return counter_->CountRunning() == 2; });
    }
    unsigned running() { return counter_->CountRunning(); }

private:
    // This test's own place in the counter, as the installer has one.
    std::optional<app::InstanceCounter> counter_;
};

// Starts a program of the machine by its command line through the layer,
// as the installer does, and waits for its end.
void RunToEnd(std::wstring commandLine, const wchar_t* folder, platform::DWORD& exitCode) {
    platform::STARTUPINFOW startup;
    platform::PROCESS_INFORMATION process;
    ASSERT_TRUE(platform::CreateProcessW(nullptr, commandLine.data(), 0, folder, &startup, &process));
    platform::UniqueHandle processHandle(process.hProcess);
    platform::UniqueHandle threadHandle(process.hThread);
    ASSERT_EQ(platform::WaitForSingleObject(processHandle.get(), 10000), platform::WAIT_OBJECT_0);
    ASSERT_TRUE(platform::GetExitCodeProcess(processHandle.get(), &exitCode));
}

TEST_F(ProductTest, VersionResourceCarriesTheProductIdentity) {
    const std::optional<std::wstring> path = platform::posix::ToWindowsPath(fs::absolute(BuiltProgram()));
    ASSERT_TRUE(path.has_value());
    ASSERT_EQ(path->substr(0, 3), L"Z:\\");
    const app::VersionInfo info(*path);

    ASSERT_TRUE(info.HasFixedPart());
    EXPECT_EQ(info.FileVersion(), app::kProductFileVersion);
    EXPECT_EQ(info.FileVersion(), app::PackVersion(7, 10, 16, 1));
    EXPECT_EQ(info.DisplayNameWithVersion(), app::kProductDisplayNameWithVersion);
    EXPECT_EQ(info.TranslationKeys(), std::vector<std::wstring>{L"040904b0"});

    const struct {
        const wchar_t* name;
        std::wstring value;
    } strings[] = {
        {L"ProductName", std::wstring(app::kProductName)},
        {L"ProductVersion", std::wstring(app::kProductVersionText)},
        {L"FileVersion", std::wstring(app::kProductFileVersionText)},
        {L"CompanyName", std::wstring(app::kCompanyName)},
        {L"ApplicationId", std::wstring(app::kApplicationIdentity)},
        {L"FileDescription", L"Carpentix"},
        {L"OriginalFilename", L"Carpentix.exe"},
        {L"InternalName", L"Carpentix"},
    };
    for (const auto& expected : strings) EXPECT_EQ(info.String(expected.name), expected.value) << expected.name;
    EXPECT_NE(info.String(L"LegalCopyright").find(L"Quillon"), std::wstring::npos);

    // The fixed part as the system hands it out: product version like the
    // file version, every flag maskable and none set.
    platform::DWORD handle = 0;
    const platform::DWORD size = platform::GetFileVersionInfoSizeW(path->c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<std::byte> block(size);
    ASSERT_TRUE(platform::GetFileVersionInfoW(path->c_str(), handle, size, block.data()));
    std::span<const std::byte> value;
    platform::UINT length = 0;
    ASSERT_TRUE(platform::VerQueryValueW(block, L"\\", &value, &length));
    ASSERT_GE(value.size(), sizeof(platform::VS_FIXEDFILEINFO));
    platform::VS_FIXEDFILEINFO fixed{};
    std::memcpy(&fixed, value.data(), sizeof fixed);
    EXPECT_EQ(fixed.dwProductVersionMS, 0x0007000Au);
    EXPECT_EQ(fixed.dwProductVersionLS, 0x00100001u);
    EXPECT_EQ(fixed.dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed.dwFileFlags, 0u);
}

// The installer's registration run: both switches in any letter case and
// order, beside others, end the program with -10 (host status 246).
TEST_F(ProductTest, RegistrationRunEndsWithMinusTenAndPrintsNothing) {
    const std::vector<std::vector<std::string>> cases{
        {"/Register", "/Background"},
        {"/background", "/REGISTER"},
        {"/Register", "/Background", "/update=7.10.15.1"},
    };
    for (const auto& arguments : cases) {
        const auto result = testing_support::RunProgram(installedProgram(), arguments);
        EXPECT_EQ(result.exitCode, 246) << arguments[0];
        EXPECT_EQ(result.out, "") << arguments[0];
        EXPECT_EQ(result.err, "") << arguments[0];
    }
    EXPECT_EQ(running(), 1u);
}

TEST_F(ProductTest, RegistrationRunCountsItselfUnderItsOwnIdentity) {
    const auto result = testing_support::RunProgram(installedProgram(), {"/Register", "/Background", "/Verbose"});
    EXPECT_EQ(result.exitCode, 246);
    EXPECT_NE(result.out.find("Carpentix7: registered units 1"), std::string::npos) << result.out;
}

// The way the installer starts it: through the layer, with its exit code
// as a 32-bit value.
TEST_F(ProductTest, RegistrationRunThroughTheLayerReportsMinusTen) {
    platform::DWORD exitCode = 0;
    ASSERT_NO_FATAL_FAILURE(RunToEnd(L"\"" + kInstalledProgram + L"\" /Register /Background", nullptr, exitCode));
    EXPECT_EQ(exitCode, 0xFFFFFFF6u);
    EXPECT_EQ(static_cast<int>(exitCode), -10);
    EXPECT_EQ(running(), 1u);
}

// The registration run writes the project file type with its quoted open
// command and keeps its exact command line beside it; the uninstaller's
// removal of the associations takes all of it away again.
TEST_F(ProductTest, RegistrationRunWritesTheAssociationsAndItsCommandLine) {
    const std::wstring quoted = L"\"" + kInstalledProgram + L"\"";
    const std::wstring commandLine = quoted + L" /Register /Background /update=0007000a000f0003";
    platform::DWORD exitCode = 0;
    ASSERT_NO_FATAL_FAILURE(RunToEnd(commandLine, kProgramFolder.c_str(), exitCode));
    EXPECT_EQ(exitCode, 0xFFFFFFF6u);

    // Texts are stored with their terminating null.
    const std::wstring progId(app::kProjectProgId);
    const std::wstring end(1, L'\0');
    const struct {
        std::wstring key;
        const wchar_t* name;
        std::wstring value;
    } expected[] = {
        {std::wstring(app::kProjectExtension), nullptr, progId + end},
        {progId, nullptr, L"Carpentix Project" + end},
        {progId, L"LastCommandLine", commandLine + end},
        {progId + L"\\DefaultIcon", nullptr, kInstalledProgram + L",0" + end},
        {progId + L"\\shell\\open\\command", nullptr, quoted + L" \"%1\"" + end},
    };
    for (const auto& value : expected) {
        EXPECT_EQ(ClassesText(value.key, value.name), value.value)
            << platform::WideToUtf8(value.key) << " " << (value.name ? platform::WideToUtf8(value.name) : "(default)");
    }

    for (const journal::KeyRemoval& removal : journal::RemoveAssociations()) {
        EXPECT_EQ(removal.error, platform::ERROR_SUCCESS) << platform::WideToUtf8(removal.key);
    }
    for (const std::wstring_view key : app::kAssociationKeys) {
        EXPECT_FALSE(ClassesKeyExists(std::wstring(key))) << platform::WideToUtf8(key);
    }
}

enum class CloseBy { Terminate, Interrupt, CloseFile };

class ProductCloseTest : public ProductTest, public ::testing::WithParamInterface<CloseBy> {};

// While it runs the counter counts it; asked to close, it takes its unit
// back, consumes the request and ends with 0.
TEST_P(ProductCloseTest, CountedWhileRunningAndGoneAfterClosing) {
    RunningProgram product(installedProgram(), {});
    ASSERT_TRUE(product.started());
    ASSERT_TRUE(productCounted()) << running();

    switch (GetParam()) {
    case CloseBy::Terminate: product.signal(SIGTERM); break;
    case CloseBy::Interrupt: product.signal(SIGINT); break;
    case CloseBy::CloseFile: writeFile(kCloseFile, ""); break;
    }

    EXPECT_TRUE(EndedWith(product.waitForExit(), 0));
    EXPECT_EQ(running(), 1u);
    EXPECT_FALSE(closeFileExists());
}

INSTANTIATE_TEST_SUITE_P(EveryWayToAsk, ProductCloseTest,
                         ::testing::Values(CloseBy::Terminate, CloseBy::Interrupt, CloseBy::CloseFile),
                         [](const ::testing::TestParamInfo<CloseBy>& param) -> std::string {
                             switch (param.param) {
                             case CloseBy::Terminate: return "Terminate";
                             case CloseBy::Interrupt: return "Interrupt";
                             case CloseBy::CloseFile: return "CloseFile";
                             }
                             return "Unknown";
                         });

// Anything but the pair of switches is an ordinary start.
TEST_F(ProductTest, OneSwitchAloneIsAnOrdinaryStart) {
    for (const std::string argument : {"/Register", "/Background"}) {
        RunningProgram product(installedProgram(), {argument});
        ASSERT_TRUE(product.started());
        ASSERT_TRUE(productCounted()) << argument;
        std::this_thread::sleep_for(300ms);
        EXPECT_TRUE(product.stillRunning()) << argument;
        product.signal(SIGTERM);
        EXPECT_TRUE(EndedWith(product.waitForExit(), 0)) << argument;
        EXPECT_EQ(running(), 1u) << argument;
    }
}

// A close request left from an earlier run does not stop a new start.
TEST_F(ProductTest, LeftoverCloseFileIsClearedAtStart) {
    writeFile(kCloseFile, "");
    RunningProgram product(installedProgram(), {});
    ASSERT_TRUE(product.started());
    ASSERT_TRUE(productCounted());
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(product.stillRunning());
    EXPECT_FALSE(closeFileExists());

    writeFile(kCloseFile, "");
    EXPECT_TRUE(EndedWith(product.waitForExit(), 0));
    EXPECT_EQ(running(), 1u);
}

}  // namespace
