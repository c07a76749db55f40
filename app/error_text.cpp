#include "app/error_text.h"

#include <optional>

#include "app/texts.h"
#include "app/message_boxes.h"
#include "platform/error.h"
#include "platform/locale.h"
#include "platform/resources.h"

namespace app {

namespace {

constexpr platform::DWORD kUnspecifiedError = static_cast<platform::DWORD>(platform::E_FAIL);

void RemoveTrailingLineBreaks(std::wstring& text) {
    while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n')) text.pop_back();
}

// The installer's own text for a code carrying both own-code bits; empty
// when the id is 0 or the string is missing.
std::wstring OwnText(platform::DWORD code) {
    const unsigned id = code & 0xFFFFu;
    if (id == 0) return {};
    return platform::LoadStringText(nullptr, id);
}

std::optional<std::wstring> SystemText(platform::DWORD code) {
    return platform::FormatMessageW(platform::FORMAT_MESSAGE_FROM_SYSTEM | platform::FORMAT_MESSAGE_IGNORE_INSERTS,
                                    {}, code, 0);
}

}  // namespace

std::wstring ErrorText(platform::DWORD code) {
    std::wstring text;
    if ((code & kCustomerCodeBit) != 0) {
        if ((code & kOwnTextCodeBit) != 0) text = OwnText(code);
        if (text.empty()) return ErrorText(kUnspecifiedError);
    } else if (std::optional<std::wstring> system = SystemText(code)) {
        text = std::move(*system);
    } else if (code == kUnspecifiedError) {
        text = L"Error";
    } else {
        return ErrorText(kUnspecifiedError);
    }
    RemoveTrailingLineBreaks(text);
    return text;
}

void ShowStartupError(platform::DWORD code, MessageBoxes& boxes) {
    MessageBoxRequest request;
    request.text = ErrorText(code);
    request.caption = CurrentApplicationTitle();
    request.icon = MessageIcon::Warning;
    request.buttons = MessageButtons::Ok;
    request.owner = MessageOwner::ActiveWindow;
    boxes.ShowMessageBox(request);
}

}  // namespace app
