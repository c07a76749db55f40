// What the script view's tests share: a view over a script whose transcript
// goes to a file of the test's own folder, read back as lines, and a stand-in
// for the wizard logic that records what the frame run reports.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/machine_fixture.h"
#include "ui/script/script_view.h"

namespace script_view_test {

namespace fs = std::filesystem;

inline std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

class ScriptViewTest : public testing_support::MachineTest {
protected:
    fs::path folder() const { return machineDirectory().parent_path(); }
    fs::path transcriptPath() const { return folder() / "transcript.txt"; }

    ui::ScriptView MakeView(std::string_view scriptText, ui::ScriptViewOptions options = {}) {
        return ui::ScriptView(ui::script::ParseScript(scriptText), transcriptPath(), options);
    }
    std::vector<std::string> transcript() const { return Lines(ReadAll(transcriptPath())); }
    // The transcript from the line after `marker` on (all of it when the
    // marker is not there).
    std::vector<std::string> transcriptAfter(const std::string& marker) const {
        const std::vector<std::string> lines = transcript();
        const auto found = std::find(lines.begin(), lines.end(), marker);
        return found == lines.end() ? lines : std::vector<std::string>(found + 1, lines.end());
    }
};

// A stand-in for the wizard logic: records what it receives; Exit asks for
// confirmation and ends the run on Yes, as the frame does before an install.
class RecordingFrame : public ui::FrameEvents {
public:
    explicit RecordingFrame(ui::Screen& view, bool closable = true) : view_(view), closable_(closable) {}
    void OnCommand(int command) override {
        received.push_back("command " + std::to_string(command));
        if (onCommand) onCommand(command);
        if (command != 2 || !closable_) return;
        app::MessageBoxRequest confirm;
        confirm.text = L"Installation is not complete.";
        confirm.icon = app::MessageIcon::Question;
        confirm.buttons = app::MessageButtons::YesNo;
        confirm.defaultButton = 1;
        if (view_.ShowMessageBox(confirm) == app::MessageResult::Yes) view_.EndFrame(2);
    }
    void OnSystemCommand(int command) override { received.push_back("system " + std::to_string(command)); }
    void OnControlEvent(ui::ControlRef control, ui::ControlEvent event) override {
        static constexpr const char* kNames[] = {"clicked", "selection-changed", "text-changed"};
        received.push_back(ui::script::ControlName(control) + " " + kNames[static_cast<int>(event)]);
    }
    std::vector<std::string> received;
    // Called for every command before the frame's own handling.
    std::function<void(int)> onCommand;

private:
    ui::Screen& view_;
    bool closable_;
};

}  // namespace script_view_test
