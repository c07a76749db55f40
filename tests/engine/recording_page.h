// An install page that keeps what the installation showed on it, so a test
// can read the status line, the log and the progress bar back.
#pragma once

#include <string>
#include <vector>

#include "engine/install_page.h"

namespace testing_support {

class RecordingPage : public engine::InstallPage {
public:
    void SetStatus(const std::wstring& text) override { status = text; }
    void SetStatusPath(const std::wstring& text) override { status = text; }
    void AppendLog(const std::wstring& text, bool heading) override {
        log += heading && text.empty() ? std::wstring(L"----------\r\n") : text;
    }
    void SetProgress(int percent) override { progress.push_back(percent); }
    void PumpMessages() override { ++pumps; }
    void SetWaitCursor(bool waiting) override { waitCursor = waiting; }

    std::wstring status;
    std::wstring log;
    std::vector<int> progress;
    int pumps = 0;
    bool waitCursor = false;
};

}  // namespace testing_support
