// What the terminal shows of the frame: the caption, the shown page's
// controls in the order of its layout, and the frame's buttons, as lines of
// text. The controls a user can act on are numbered; the number is the key
// that acts on them.
#pragma once

#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "ui/script/script_windows.h"
#include "ui/view.h"

namespace ui::terminal {

enum class Look { Normal, Dim, Bold, Heading, Focused };

struct ShownLine {
    std::wstring text;
    Look look = Look::Normal;

    bool operator==(const ShownLine&) const = default;
};

struct FrameButton {
    int command = 0;
    std::wstring label;
    wchar_t key = 0;  // the letter that presses it; 0: none
    bool enabled = true;
    bool isDefault = false;
};

struct ShownFrame {
    std::vector<ShownLine> lines;
    // The controls numbered in the lines: controls[n - 1] is number n.
    std::vector<ControlRef> numbered;
    std::vector<FrameButton> buttons;
};

struct FrameParts {
    std::wstring caption;
    int page = -1;  // the page shown; -1: none
    const platform::DialogTemplate* layout = nullptr;
    const script::ScriptWindows* windows = nullptr;
    int defaultButton = 0;
    int columns = 80;
    // The most lines of the log to show.
    int logLines = 8;
    // The numbered control the arrows moved to (0-based); -1: none.
    int focus = -1;
};

ShownFrame ShowFrame(const FrameParts& parts);

// A text without the access-key marks of a label ("&Next" -> "Next"; "&&"
// stays one "&").
std::wstring WithoutAccessMarks(const std::wstring& label);

// The lines of a text broken at blanks to fit `width` columns; each line
// break of the text starts a new line.
std::vector<std::wstring> Wrapped(const std::wstring& text, int width);

}  // namespace ui::terminal
