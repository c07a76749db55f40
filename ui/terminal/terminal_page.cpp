/*
 * Renders one wizard page as text lines for the terminal. ShowFrame writes the caption, a rule,
 * the lines for each visible item of the page's layout, another rule, and then the frame's Back,
 * Next and Exit buttons. Builder reads each control's current state from ScriptWindows. It numbers
 * the enabled controls the user can act on in the order they appear, so that a number or focus
 * index maps into shown.numbered, and it gives each button a letter key.
 */
#include "ui/terminal/terminal_page.h"

#include <algorithm>
#include <cwctype>

#include "ui/control_kind.h"
#include "ui/install_dlg.h"

namespace ui::terminal {

namespace {

using script::ControlState;

constexpr int kBarWidth = 40;

// Gives labels such as "(3) ".
std::wstring Number(std::size_t n) { return L"(" + std::to_wstring(n) + L") "; }

std::wstring ItemText(const ControlState& state) {
    // A selection of -1, or any index outside the items, shows "(none)".
    if (state.selected < 0 || state.selected >= static_cast<int>(state.items.size())) return L"(none)";
    return state.items[static_cast<std::size_t>(state.selected)].text;
}

std::wstring Bar(const ControlState& state) {
    // A span of at least 1 avoids dividing by zero when maximum is not above minimum, and progress
    // is clamped into the range. For example, min 0, max 100 and progress 25 give 10 of 40 '#' and
    // "25%".
    const int span = std::max(1, state.maximum - state.minimum);
    const int done = std::clamp(state.progress - state.minimum, 0, span);
    const int filled = done * kBarWidth / span;
    return L"[" + std::wstring(static_cast<std::size_t>(filled), L'#') +
           std::wstring(static_cast<std::size_t>(kBarWidth - filled), L'.') + L"] " +
           std::to_wstring(done * 100 / span) + L"%";
}

// The last lines of a log; a text ending in a line break has no empty last
// line.
std::vector<std::wstring> LastLines(const std::wstring& text, int count) {
    // The very large width means lines are split only at line breaks.
    std::vector<std::wstring> lines = Wrapped(text, 100000);
    // "a\nb\n" splits into "a", "b" and "", and the empty last line is dropped.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (static_cast<int>(lines.size()) > count) lines.erase(lines.begin(), lines.end() - count);
    return lines;
}

class Builder {
public:
    Builder(const FrameParts& parts, ShownFrame& shown) : parts_(parts), shown_(shown) {}

    void Add(const std::wstring& text, Look look = Look::Normal) {
        // Wraps to the terminal width less 2, and never to fewer than 20 columns.
        for (const std::wstring& line : Wrapped(text, std::max(20, parts_.columns - 2))) {
            shown_.lines.push_back({line, look});
        }
    }

    // A control the user acts on gets the next number while it is enabled.
    std::wstring Numbered(ControlRef control, const ControlState& state) {
        // A disabled control gets no number, only four spaces, the width of a one-digit label such
        // as "(1) ".
        if (!state.enabled) return L"    ";
        shown_.numbered.push_back(control);
        // The number starts at 1 and equals the list's size just after the push.
        return Number(shown_.numbered.size());
    }

    // The look of a numbered control's line: the one the arrows are on
    // stands out.
    Look LookOf(const ControlState& state) const {
        if (!state.enabled) return Look::Dim;
        // This is called after Numbered, so size()-1 is this control's 0-based index, which is
        // compared with the focus.
        return static_cast<int>(shown_.numbered.size()) - 1 == parts_.focus ? Look::Focused : Look::Normal;
    }

    void Item(const platform::DialogItem& item) {
        const ControlTraits traits = TraitsOf(item);
        if (IsUnnamedItem(item)) {
            // The logic never changes these: the layout's own texts.
            if (traits.kind == ControlKind::StaticText && !item.title.IsNumber() && traits.visible) {
                Add(item.title.name);
            }
            return;
        }
        const ControlRef control{parts_.page, static_cast<int>(item.id)};
        const ControlState* state = parts_.windows->Find(control);
        // Controls without a state, and hidden controls, produce no lines.
        if (state == nullptr || !state->visible) return;
        const Look look = state->enabled ? Look::Normal : Look::Dim;
        switch (traits.kind) {
            case ControlKind::StaticText:
                if (!state->text.empty()) Add(state->text, look);
                break;
            case ControlKind::GroupBox: Add(WithoutAccessMarks(state->text), Look::Heading); break;
            case ControlKind::OptionButton: {
                const std::wstring number = Numbered(control, *state);
                Add(number + (state->checked ? L"(*) " : L"( ) ") + WithoutAccessMarks(state->text), LookOf(*state));
                break;
            }
            case ControlKind::CheckBox: {
                const std::wstring number = Numbered(control, *state);
                Add(number + (state->checked ? L"[x] " : L"[ ] ") + WithoutAccessMarks(state->text), LookOf(*state));
                break;
            }
            case ControlKind::PushButton: {
                const std::wstring number = Numbered(control, *state);
                Add(number + L"[" + WithoutAccessMarks(state->text) + L"]", LookOf(*state));
                break;
            }
            case ControlKind::List: {
                const std::wstring number = Numbered(control, *state);
                Add(number + L"< " + ItemText(*state) + L" >", LookOf(*state));
                break;
            }
            case ControlKind::Edit:
                // A multi-line edit shows only its last logLines lines, without a number. A
                // read-only single-line edit is also shown without a number.
                if (traits.multiLine) {
                    for (const std::wstring& line : LastLines(state->text, parts_.logLines)) Add(L"  " + line, look);
                } else if (state->readOnly) {
                    Add(L"    " + state->text, look);
                } else {
                    const std::wstring number = Numbered(control, *state);
                    Add(number + L"[" + state->text + L"]", LookOf(*state));
                }
                break;
            case ControlKind::ProgressBar: Add(Bar(*state), look); break;
            case ControlKind::Picture:
            case ControlKind::Shape:
            case ControlKind::Other: break;
        }
    }

    void Buttons() {
        std::wstring taken;
        // Buttons are shown in the fixed order Back, Next, Exit, and any missing or hidden button
        // is skipped.
        for (const int command : {kBackCommand, kNextCommand, kExitCommand}) {
            const ControlState* state = parts_.windows->Find({kFrameWindow, command});
            if (state == nullptr || !state->visible) continue;
            FrameButton button;
            button.command = command;
            button.label = WithoutAccessMarks(state->text);
            button.enabled = state->enabled;
            button.isDefault = command == parts_.defaultButton;
            // The key is the label's first letter, uppercased, that no earlier button has taken.
            // For example, "Next" and then "No" get N and O. A label with no free letter keeps the
            // default key.
            for (const wchar_t c : button.label) {
                const wchar_t upper = static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c)));
                if (std::iswalpha(static_cast<wint_t>(c)) && taken.find(upper) == std::wstring::npos) {
                    button.key = upper;
                    taken += upper;
                    break;
                }
            }
            shown_.buttons.push_back(button);
        }
    }

private:
    const FrameParts& parts_;
    ShownFrame& shown_;
};

}  // namespace

std::wstring WithoutAccessMarks(const std::wstring& label) {
    std::wstring text;
    for (std::size_t i = 0; i < label.size(); ++i) {
        // Drops each '&' together with the character after it kept, so "&&" gives "&". A final '&'
        // is kept. For example, "&Next" gives "Next".
        if (label[i] == L'&' && i + 1 < label.size()) ++i;
        text += label[i];
    }
    return text;
}

std::vector<std::wstring> Wrapped(const std::wstring& text, int width) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t stop = text.find_first_of(L"\r\n", start);
        std::wstring piece = text.substr(start, stop == std::wstring::npos ? std::wstring::npos : stop - start);
        // A width below 1 is treated as 1.
        const auto room = static_cast<std::size_t>(std::max(width, 1));
        while (piece.size() > room) {
            // Breaks at the last blank at an index no greater than room, and the blank is dropped.
            // With width 10, "hello world again" gives "hello", "world" and "again". With no
            // blank, or only one at index 0, the line is cut hard at room characters.
            const std::size_t blank = piece.rfind(L' ', room);
            if (blank == std::wstring::npos || blank == 0) {
                lines.push_back(piece.substr(0, room));
                piece.erase(0, room);
            } else {
                lines.push_back(piece.substr(0, blank));
                piece.erase(0, blank + 1);
            }
        }
        // The rest of the piece is always pushed, so empty text gives one empty line.
        lines.push_back(piece);
        if (stop == std::wstring::npos) return lines;
        if (text[stop] == L'\r' && stop + 1 < text.size() && text[stop + 1] == L'\n') ++stop;
        start = stop + 1;
    }
}

ShownFrame ShowFrame(const FrameParts& parts) {
    ShownFrame shown;
    Builder builder(parts, shown);
    shown.lines.push_back({parts.caption, Look::Bold});
    shown.lines.push_back({std::wstring(static_cast<std::size_t>(std::max(20, parts.columns - 2)), L'-')});
    // Page items are shown only when there is a layout, a windows map and a page index of 0 or
    // more. The buttons need only the windows map.
    if (parts.layout != nullptr && parts.windows != nullptr && parts.page >= 0) {
        for (const platform::DialogItem& item : parts.layout->items) builder.Item(item);
    }
    shown.lines.push_back({std::wstring(static_cast<std::size_t>(std::max(20, parts.columns - 2)), L'-')});
    if (parts.windows != nullptr) builder.Buttons();
    return shown;
}

}  // namespace ui::terminal
