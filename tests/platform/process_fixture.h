// A fresh machine and a child process started through the layer, ended if
// still running and its handles closed at the end of the test.
#pragma once

#include <string>

#include "platform/handle.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "tests/support/child/launch.h"
#include "tests/support/machine_fixture.h"

namespace testing_support {

class ProcessTest : public MachineTest {
protected:
    // A child that outlived its test would go on using a machine already
    // removed, and leave it behind again.
    void TearDown() override {
        if (process_ && platform::WaitForSingleObject(process_.get(), 0) == platform::WAIT_TIMEOUT) {
            platform::TerminateProcess(process_.get(), 1);
            platform::WaitForSingleObject(process_.get(), platform::INFINITE);
        }
        MachineTest::TearDown();
    }

    bool Start(const std::wstring& line, const wchar_t* folder = nullptr, const wchar_t* application = nullptr) {
        platform::STARTUPINFOW startup;
        platform::PROCESS_INFORMATION info;
        if (!platform::CreateProcessW(application, line.c_str(), 0, folder, &startup, &info)) return false;
        process_.reset(info.hProcess);
        thread_.reset(info.hThread);
        pid_ = info.dwProcessId;
        return true;
    }
    std::wstring Child() const { return L"\"" + testing_support::ChildProgram() + L"\""; }

    platform::UniqueHandle process_;
    platform::UniqueHandle thread_;
    platform::DWORD pid_ = 0;
};

}  // namespace testing_support
