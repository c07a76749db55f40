// Message boxes: what the application core needs of the screen. The views
// (ui/) realise it: real Qt windows, or the script view that answers from a
// script and writes a transcript.
#pragma once

#include <optional>
#include <string>

namespace app {

enum class MessageIcon { None, Error, Warning, Information, Question };
enum class MessageButtons { Ok, OkCancel, RetryCancel, YesNo, YesNoCancel, AbortRetryIgnore };
// The numbers are the system's button identifiers.
enum class MessageResult { Ok = 1, Cancel = 2, Abort = 3, Retry = 4, Ignore = 5, Yes = 6, No = 7 };

enum class MessageOwner {
    None,          // no owner window
    ActiveWindow,  // the thread's active window, when there is one
    MainWindow,    // the wizard frame
};

struct MessageBoxRequest {
    std::wstring text;
    // nullopt: no caption of its own, so the system's default ("Error").
    std::optional<std::wstring> caption;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    int defaultButton = 0;  // 0-based index of the preselected button
    MessageOwner owner = MessageOwner::None;
    // Reads right to left (only when the owner is laid out right to left,
    // or, without owner, as the caller decides).
    bool rightToLeftReading = false;
    bool taskModal = false;
    bool setForeground = false;
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;

    // Shows a message box and waits for the user's answer.
    virtual MessageResult ShowMessageBox(const MessageBoxRequest& request) = 0;
};

}  // namespace app
