// The install page as the installation reports into it: a status line, a
// scrolling log and a progress bar, and the window kept alive during long
// work. The wizard's install page realises it; the installation never
// sees a window.
#pragma once

#include <string>

namespace engine {

class InstallPage {
public:
    virtual ~InstallPage() = default;

    virtual void SetStatus(const std::wstring& text) = 0;
    // A text that contains a path, shortened where the path is too long for
    // the status line.
    virtual void SetStatusPath(const std::wstring& text) = 0;
    // Appends the text at the end of the log. A heading with an empty text is
    // a line of dashes as wide as the log, then a line break.
    virtual void AppendLog(const std::wstring& text, bool heading = false) = 0;
    // 0 to 100; shows the bar.
    virtual void SetProgress(int percent) = 0;
    // Handles the window messages waiting now and returns: the only way the
    // window repaints while the installation holds the one thread.
    virtual void PumpMessages() = 0;
    // The wait cursor over the wizard while the installation runs.
    virtual void SetWaitCursor(bool waiting) = 0;
};

}  // namespace engine
