// The real installer with its Qt windows on Qt's offscreen platform, the
// script performed on those windows (INSTALLER_VIEW=windows) as a user's
// hands would, and a picture saved of every state they showed: the windowed
// view installs the product as the script view does, and its install page
// really received the log's lines and the bar's positions on the way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "tests/e2e/installer_fixture.h"

namespace {

using namespace e2e;

const std::wstring kStartMenu = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs";

class WindowsEndToEndTest : public InstallerRunTest {
protected:
    void SetUp() override {
        InstallerRunTest::SetUp();
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        ::setenv("INSTALLER_VIEW", "windows", 1);
        ::setenv("INSTALLER_SCREENSHOTS", shots().c_str(), 1);
    }
    void TearDown() override {
        for (const char* name : {"QT_QPA_PLATFORM", "INSTALLER_VIEW", "INSTALLER_SCREENSHOTS"}) ::unsetenv(name);
        InstallerRunTest::TearDown();
    }

    fs::path shots() const { return work() / "shots"; }

    // The pictures' names in the order they were taken, without number and
    // extension ("page4-log-9-progress-37").
    std::vector<std::string> States() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(shots())) names.push_back(entry.path().stem().string());
        std::sort(names.begin(), names.end());
        for (std::string& name : names) name = name.substr(name.find('-') + 1);
        return names;
    }

    std::string Install(const std::string& script) {
        const ProgramResult result = RunInstaller(script);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        const std::string text = ReadText(transcript());
        EXPECT_EQ(text.find("script-error"), std::string::npos) << text;
        return text;
    }
};

TEST_F(WindowsEndToEndTest, QuickModeInstallsAndTheInstallPageShowsTheLogAndTheBarMoving) {
    const std::string text = Install("press next\npress next\npress next\npress next\npress exit\n");
    EXPECT_EQ(text, "frame\npress: next\npress: next\npress: next\npress: next\npress: exit\n");
    EXPECT_TRUE(fs::exists(host(std::wstring(kProductFolder) + L"\\Carpentix.exe")));
    EXPECT_TRUE(fs::exists(host(std::wstring(kProductFolder) + L"\\Uninstall.ulog")));

    const std::vector<std::string> states = States();
    ASSERT_GE(states.size(), 5u);
    EXPECT_TRUE(states.front().starts_with("page0")) << states.front();
    EXPECT_TRUE(states.back().starts_with("page5")) << states.back();
    // On the install page: the summary first, then the bar from 0 up to
    // 100 and the log growing, never going back.
    static const std::regex kInstalling(R"(page4-log-(\d+)-progress-(\d+))");
    int lastLines = 0;
    int lastPosition = -1;
    int installing = 0;
    for (const std::string& state : states) {
        std::smatch match;
        if (!std::regex_match(state, match, kInstalling)) continue;
        const int lines = std::stoi(match[1]);
        const int position = std::stoi(match[2]);
        EXPECT_GE(lines, lastLines) << state;
        EXPECT_GE(position, lastPosition) << state;
        lastLines = lines;
        lastPosition = position;
        ++installing;
    }
    EXPECT_GT(installing, 20) << "the bar moved in few steps";
    EXPECT_EQ(lastPosition, 100);
    EXPECT_GT(lastLines, 20);
}

// Custom mode through the windows: the exit question refused, the custom
// option clicked, a typed folder, and a Start-menu folder chosen in the
// chooser's tree; then the boxes and the chooser have their pictures too.
TEST_F(WindowsEndToEndTest, CustomModeTakesTheTypedFolderAndTheChoosersFolder) {
    fs::create_directories(host(kStartMenu + L"\\Tools"));
    const std::string text = Install(
        "press exit\nanswer no\npress next\nclick page1.1019\npress next\n"
        "type page2.1007 C:\\My Programs\\Carpentix Seven\npress next\n"
        "click page3.1006\nchooser select " +
        platform::WideToUtf8(kStartMenu) + "\\Tools\nchooser ok\npress next\npress next\npress next\npress exit\n");
    EXPECT_NE(text.find("answer: no\n"), std::string::npos) << text;
    EXPECT_TRUE(fs::exists(host(L"C:\\My Programs\\Carpentix Seven\\Carpentix.exe"))) << text;
    EXPECT_TRUE(fs::exists(host(kStartMenu + L"\\Tools\\Quillon\\Carpentix 7"))) << text;

    const std::vector<std::string> states = States();
    for (const char* state : {"message-box", "chooser", "page1-on1019", "page2", "page5"}) {
        EXPECT_NE(std::find(states.begin(), states.end(), state), states.end()) << state;
    }
}

// What the windows cannot do is written as a script-error and skipped; the
// run goes on, and a script used up closes the frame as the user would.
TEST_F(WindowsEndToEndTest, ActionsTheWindowsCannotTakeAreReportedAndSkipped) {
    const ProgramResult result = RunInstaller("type page2.1007 C:\\X\nclick page0.1023\npress back\nsystem-command 61488\n");
    EXPECT_EQ(result.exitCode, 0) << result.err;
    const std::string text = ReadText(transcript());
    EXPECT_NE(text.find("script-error line 1: page2.1007 is hidden"), std::string::npos) << text;
    EXPECT_NE(text.find("script-error line 2: page0.1023 cannot be clicked"), std::string::npos) << text;
    EXPECT_NE(text.find("script-error line 3: button 3 cannot be pressed"), std::string::npos) << text;
    EXPECT_NE(text.find("script-error line 4: the system menu has no usable entry 61488"), std::string::npos) << text;
    EXPECT_NE(text.find("script-end: closing the frame\n"), std::string::npos) << text;
    EXPECT_FALSE(fs::exists(host(kProductFolder)));
}

// On a real X display (Xvfb, when the machine has it) rather than Qt's
// offscreen platform: the windows open through the display's own platform
// plugin, and the script walks quick mode to an installation there too.
TEST_F(WindowsEndToEndTest, QuickModeInstallsOnARealXDisplay) {
    const fs::path xvfb = "/usr/bin/Xvfb";
    if (!fs::exists(xvfb)) GTEST_SKIP() << "no Xvfb on this machine";
    // A display number no server holds, starting from one of this process.
    int number = 200 + ::getpid() % 700;
    while (fs::exists("/tmp/.X" + std::to_string(number) + "-lock") ||
           fs::exists("/tmp/.X11-unix/X" + std::to_string(number))) {
        ++number;
    }
    const std::string display = ":" + std::to_string(number);
    const fs::path socket = "/tmp/.X11-unix/X" + std::to_string(number);
    testing_support::RunningProgram server(xvfb, {display, "-screen", "0", "1024x768x24", "-nolisten", "tcp"});
    for (int i = 0; i < 200 && !fs::exists(socket); ++i) std::this_thread::sleep_for(25ms);
    ASSERT_TRUE(fs::exists(socket)) << "Xvfb did not start";
    ::unsetenv("QT_QPA_PLATFORM");
    ::setenv("DISPLAY", display.c_str(), 1);
    const std::string text = Install("press next\npress next\npress next\npress next\npress exit\n");
    ::unsetenv("DISPLAY");
    EXPECT_EQ(text, "frame\npress: next\npress: next\npress: next\npress: next\npress: exit\n");
    EXPECT_TRUE(fs::exists(host(std::wstring(kProductFolder) + L"\\Uninstall.ulog")));
    const std::vector<std::string> states = States();
    ASSERT_FALSE(states.empty());
    EXPECT_TRUE(states.back().starts_with("page5")) << states.back();
}

}  // namespace
