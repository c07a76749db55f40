// Message boxes as the system shows them: the request's caption, text,
// buttons, icon and preselected button, answering the button pressed.
#pragma once

#include "app/message_boxes.h"
#include "ui/win32/win32_api.h"

namespace ui {

// The box's style flags for the request.
UINT MessageBoxStyle(const app::MessageBoxRequest& request);

// Shows the box over `owner` (nullptr: none) and waits for the answer. A
// box the system cannot show answers as if the user had closed it.
app::MessageResult RunMessageBox(HWND owner, const app::MessageBoxRequest& request);

}  // namespace ui
