// What a dialog item is, read from its window class and styles: the one
// reading every view uses when it builds a window from a dialog template.
#pragma once

#include "platform/dialog_template.h"

namespace ui {

enum class ControlKind {
    PushButton,
    CheckBox,
    OptionButton,
    GroupBox,
    StaticText,
    Picture,    // an icon or bitmap static
    Shape,      // a filled or framed rectangle, an etched line
    Edit,
    List,       // a combo box, extended (with pictures) or plain
    ProgressBar,
    Other,      // a class the installer's layouts do not use
};

struct ControlTraits {
    ControlKind kind = ControlKind::Other;
    // A check box or option button that changes its own state when clicked.
    bool autoCheck = false;
    // Edit fields.
    bool multiLine = false;
    bool readOnly = false;
    // Window styles every kind may have.
    bool visible = false;
    bool enabled = true;
    // The item starts a group (of option buttons, among others).
    bool groupStart = false;
    bool border = false;
    bool verticalScrollBar = false;
};

ControlTraits TraitsOf(const platform::DialogItem& item);

// Items the program never addresses carry the id -1 (as 16 or 32 bits).
bool IsUnnamedItem(const platform::DialogItem& item);

}  // namespace ui
