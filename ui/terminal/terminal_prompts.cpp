// The terminal view's prompts: message boxes, the About box, the folder
// chooser and the prompt line for lists and edit fields.

#include <cwctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/text.h"
#include "ui/control_kind.h"
#include "ui/folder_tree.h"
#include "ui/message_box_buttons.h"
#include "ui/terminal/terminal_view.h"

namespace ui::terminal {

namespace {

using app::MessageResult;

// The first letter of each name is the key that picks that button in AskOnPromptLine. The letters
// O, C, A, R, I, Y and N all differ, so a typed letter matches at most one button. Any value not
// listed falls back to "OK".
std::wstring ButtonName(MessageResult button) {
    switch (button) {
        case MessageResult::Ok: return L"OK";
        case MessageResult::Cancel: return L"Cancel";
        case MessageResult::Abort: return L"Abort";
        case MessageResult::Retry: return L"Retry";
        case MessageResult::Ignore: return L"Ignore";
        case MessageResult::Yes: return L"Yes";
        case MessageResult::No: return L"No";
    }
    return L"OK";
}

// The chooser on the prompt line: the tree is the machine's folders (or the
// root's); what the user types is taken as the chooser's rules take it.
class PromptChooser final : public FolderBrowseDialog {
public:
    // The tree is built from request.root. The selection starts at the tree's root when there is
    // one; otherwise it is empty, which BrowseForFolder shows as "(none)".
    PromptChooser(const FolderBrowseRequest& request, FolderBrowseEvents& events)
        : tree_(request.root), events_(events) {
        if (tree_.Root()) selection_ = *tree_.Root();
    }

    // Folders outside the tree are ignored. Otherwise the tree's form of the name becomes the
    // selection and is reported to the events.
    void SelectFolder(const std::wstring& folder) override {
        if (!tree_.Holds(folder)) return;
        selection_ = TreeFolderName(folder);
        events_.OnSelectionChanged(*this, selection_, true);
    }
    // These setters only record what the events ask for. BrowseForFolder reads the edit text back
    // as the prompt's starting text when the request has an edit box. It reads the OK flag to
    // decide whether a resolved folder ends the chooser.
    void SetEditText(const std::wstring& text) override { editText_ = text; }
    void EnableOk(bool enabled) override { okEnabled_ = enabled; }

    const FolderTree& tree() const { return tree_; }
    const std::wstring& selection() const { return selection_; }
    const std::wstring& editText() const { return editText_; }
    bool okEnabled() const { return okEnabled_; }

private:
    FolderTree tree_;
    FolderBrowseEvents& events_;
    std::wstring selection_;
    std::wstring editText_;
    bool okEnabled_ = true;
};

}  // namespace

// The leading line break puts the prompt on a line of its own even when the cursor sits after
// other text, such as an earlier prompt.
void TerminalView::WriteBelow(const std::vector<std::wstring>& lines) {
    std::wstring text = L"\r\n";
    for (const std::wstring& line : lines) text += line + L"\r\n";
    io_.Write(text);
}

std::optional<std::wstring> TerminalView::ReadLine(const std::wstring& prompt, const std::wstring& initial) {
    std::wstring text = initial;
    // The whole line is rewritten from its start after every change. With escape sequences,
    // "\x1b[K" erases the rest of the line, so after Backspace no stray character is left behind.
    auto show = [&] { io_.Write(L"\r" + prompt + text + (io_.Sequences() ? L"\x1b[K" : L"")); };
    show();
    while (true) {
        // None means the wait ran out. The loop looks for a close request about every kKeyWaitMs
        // and otherwise keeps waiting without redrawing.
        const Key key = io_.ReadKey(kKeyWaitMs);
        switch (key.kind) {
            case Key::None:
                if (closeRequested()) return std::nullopt;
                continue;
            case Key::Closed:
            case Key::Escape:
            case Key::Interrupt: io_.Write(L"\r\n"); return std::nullopt;
            case Key::Enter: io_.Write(L"\r\n"); return text;
            case Key::Backspace:
                if (!text.empty()) {
                    text.pop_back();
                    // Plain lines cannot take the character back: a new line.
                    if (!io_.Sequences()) io_.Write(L"\r\n");
                }
                break;
            case Key::Character: text += key.character; break;
            default: continue;
        }
        show();
    }
}

MessageResult TerminalView::AskOnPromptLine(const app::MessageBoxRequest& request) {
    const std::vector<MessageResult> buttons = ButtonsOf(request.buttons);
    const MessageResult preselected = DefaultButtonOf(request);
    const MessageResult closing = ClosingAnswer(request);
    // Escape and Ctrl+C answer only a box that can be closed: its closing answer is Cancel, or it
    // has one button. A closed terminal or a close request answers with the closing answer in
    // every case.
    const bool closable = closing == MessageResult::Cancel || buttons.size() == 1;
    std::vector<std::wstring> lines{L"== " + request.caption.value_or(L"Error") + L" =="};
    // The text width is two less than the terminal, but at least 20: 80 columns give 78, and 10
    // columns give 20.
    for (const std::wstring& line : Wrapped(request.text, std::max(20, io_.Columns() - 2))) lines.push_back(line);
    std::wstring choices;
    for (MessageResult button : buttons) {
        const std::wstring name = ButtonName(button);
        // For a Yes/No box with No preselected, this yields "  Yes  (Y)  [ No ](N)  ".
        choices += (button == preselected ? L"[ " + name + L" ]" : L"  " + name + L"  ") + L"(" + name.substr(0, 1) + L")  ";
    }
    lines.push_back(choices);
    WriteBelow(lines);
    while (true) {
        const Key key = io_.ReadKey(kKeyWaitMs);
        if (key.kind == Key::Closed || (key.kind == Key::None && closeRequested())) return closing;
        if (key.kind == Key::Enter) return preselected;
        if ((key.kind == Key::Escape || key.kind == Key::Interrupt) && closable) return closing;
        if (key.kind != Key::Character) continue;
        for (MessageResult button : buttons) {
            // The typed character is upper-cased before the comparison, so 'y' picks Yes. A letter
            // that matches no button is ignored and the wait goes on.
            if (ButtonName(button)[0] == static_cast<wchar_t>(std::towupper(static_cast<wint_t>(key.character)))) return button;
        }
    }
}

// The frame, when there is one, shows again once the box is answered.
MessageResult TerminalView::ShowMessageBox(const app::MessageBoxRequest& request) {
    const MessageResult answer = AskOnPromptLine(request);
    // Only a shown page is drawn again; a box that comes before any page leaves the screen as it
    // is.
    if (shownPage_ >= 0) Changed(true);
    return answer;
}

// The box's texts in the order of its layout, the logic's in place of the
// layout's; any key closes it.
void TerminalView::RunAboutBox(const AboutBox& box) {
    std::vector<std::wstring> lines{L"== " + box.caption + L" =="};
    if (const auto layout = platform::LoadDialogTemplate(nullptr, static_cast<platform::WORD>(box.dialogId))) {
        for (const platform::DialogItem& item : layout->items) {
            if (item.title.IsNumber()) continue;
            // Unnamed items always keep the layout's own title. Named ones take the logic's text
            // for their id when it has one. Items whose title is a number, and push buttons, are
            // left out; the "[ OK ]" line stands for the buttons.
            const auto replaced = IsUnnamedItem(item) ? box.texts.end() : box.texts.find(static_cast<int>(item.id));
            const std::wstring text = replaced == box.texts.end() ? item.title.name : replaced->second;
            if (TraitsOf(item).kind == ControlKind::PushButton) continue;
            for (const std::wstring& line : Wrapped(text, std::max(20, io_.Columns() - 2))) lines.push_back(L"  " + line);
        }
    } else {
        // Without a layout, only the logic's texts are shown, in the order the container yields
        // them.
        for (const auto& [id, text] : box.texts) lines.push_back(L"  " + text);
    }
    lines.push_back(L"[ OK ]");
    WriteBelow(lines);
    // The empty loop ends on any real key, including Closed, or on a close request.
    for (Key key = io_.ReadKey(kKeyWaitMs); key.kind == Key::None && !closeRequested(); key = io_.ReadKey(kKeyWaitMs)) {
    }
    Changed(true);
}

// The folder on the prompt line: Enter takes what is typed (the proposal
// when nothing is changed), Escape cancels.
FolderBrowseResult TerminalView::BrowseForFolder(const FolderBrowseRequest& request, FolderBrowseEvents& events) {
    // Each round shows the title, the tree's root and the selection, then reads a line. A folder
    // the tree resolves is selected when there is no edit box, and it ends the chooser only while
    // OK is enabled; otherwise the round repeats. Unresolved text with an edit box goes to the
    // events, and their true answer returns the current selection. When they answer false, the
    // loop starts again without a message.
    PromptChooser chooser(request, events);
    events.OnOpened(chooser);
    while (true) {
        WriteBelow({L"== " + request.title + L" ==",
                    L"  in the tree of " + (chooser.tree().Root() ? *chooser.tree().Root() : std::wstring(L"the computer")),
                    L"  selected: " + (chooser.selection().empty() ? std::wstring(L"(none)") : chooser.selection())});
        // With an edit box the line starts from the text the events set; without one it starts
        // from the selected folder.
        const std::wstring initial = request.editBox ? chooser.editText() : chooser.selection();
        const std::optional<std::wstring> typed = ReadLine(L"Folder: ", initial);
        if (!typed) {
            Changed(true);
            return std::nullopt;
        }
        if (const std::optional<std::wstring> folder = chooser.tree().Resolve(*typed)) {
            if (!request.editBox) chooser.SelectFolder(*folder);
            if (chooser.okEnabled()) {
                Changed(true);
                return *folder;
            }
        } else if (request.editBox && events.OnUnresolvedText(chooser, *typed)) {
            Changed(true);
            return chooser.selection();
        } else if (!request.editBox) {
            WriteBelow({L"  not a folder of the tree: " + *typed});
        }
    }
}

}  // namespace ui::terminal
