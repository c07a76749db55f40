/*
 * Implements the terminal screen. Every Screen call goes to a quiet ScriptView that holds the
 * windows' state. Calls that change what is shown mark the frame dirty and redraw it at most every
 * 50 ms, unless told to draw at once. RunFrame reads keys with a short wait, turns them into
 * script actions that the model performs, and between waits turns a console signal or a gone
 * terminal into the exit command. A draw builds a ShownFrame from the caption, the shown page's
 * layout and the model's windows. It either clears and repaints with escape sequences, or prints
 * plain lines only when they differ from the last print.
 */
#include "ui/terminal/terminal_view.h"

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <string>
#include <thread>
#include <utility>

#include "platform/console.h"
#include "platform/text.h"
#include "ui/install_dlg.h"
#include "ui/pages.h"
#include "ui/script/environment_files.h"
#include "ui/script/script.h"
#include "ui/script/script_view.h"

namespace ui::terminal {

namespace {

using script::Action;
using script::ActionKind;

// At most this often the frame is drawn again while work runs.
constexpr auto kRedrawPause = std::chrono::milliseconds(50);

// The cursor goes home and the whole display is erased, so each draw starts at the top.
const std::wstring kEscape = L"\x1b";
const std::wstring kClearScreen = kEscape + L"[H" + kEscape + L"[2J";

// Set by the console's control events (a hang-up, interrupt or termination
// signal); read by the view's own thread. While long work runs the event
// waits, so that nothing ends the run in the middle of an installation.
std::atomic<bool> closeSignalled{false};
// SetWaitCursor sets this flag. OnControlEvent polls it every 20 ms and does not return while it
// is true.
std::atomic<bool> workRuns{false};

// Builds a Press or SystemCommand action that carries a command id.
Action Command(ActionKind kind, int command) {
    Action action;
    action.kind = kind;
    action.command = command;
    return action;
}

// Builds an action aimed at one control: the item index is used for Select, and the UTF-8 text for
// Type.
Action OnControl(ActionKind kind, ControlRef control, int item = 0, std::string text = {}) {
    Action action;
    action.kind = kind;
    action.control = control;
    action.item = item;
    action.text = std::move(text);
    return action;
}

// Button letters are upper case, so typed letters are matched in either case.
wchar_t Upper(wchar_t c) { return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))); }

// The flag is set before the wait, so RunFrame or PumpMessages sees the request even while this
// handler is still blocked by running work.
int OnControlEvent(platform::DWORD /*event*/) {
    closeSignalled = true;
    while (workRuns) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 1;
}

}  // namespace

// The model starts from an empty script and is quiet. The handler is registered for the view's
// lifetime and removed in the destructor.
TerminalView::TerminalView(TerminalIo io, script::Transcript transcript)
    : model_(script::Script{}, std::move(transcript), ScriptViewOptions{.quiet = true}), io_(std::move(io)) {
    platform::SetConsoleCtrlHandler(&OnControlEvent, true);
}

// Resets text attributes, so no style from the last draw stays in the user's shell, then ends the
// line.
TerminalView::~TerminalView() {
    platform::SetConsoleCtrlHandler(&OnControlEvent, false);
    if (io_.Sequences()) io_.Write(kEscape + L"[0m");
    io_.Write(L"\r\n");
}

// dirty_ stays set when the pause has not run out. The next pass of RunFrame's loop, or
// PumpMessages, then draws. For example, two changes 10 ms apart draw once, then again on the next
// pass.
void TerminalView::Changed(bool now) {
    dirty_ = true;
    if (now || std::chrono::steady_clock::now() - lastDraw_ >= kRedrawPause) Draw();
}

// Shown reads caption_, not the model.
void TerminalView::SetCaption(const std::wstring& text) {
    model_.SetCaption(text);
    caption_ = text;
    Changed();
}

// A page whose template does not load gets no entry; Shown then passes a null layout for it.
bool TerminalView::CreatePage(int page, int dialogId) {
    if (!model_.CreatePage(page, dialogId)) return false;
    if (auto layout = platform::LoadDialogTemplate(nullptr, static_cast<platform::WORD>(dialogId))) {
        layouts_[page] = std::move(*layout);
    }
    return true;
}

// Numbering belongs to the page, so showing one clears the focus. Hiding a page that is not the
// shown one leaves shownPage_ alone.
void TerminalView::ShowPage(int page, bool visible) {
    model_.ShowPage(page, visible);
    if (visible) {
        shownPage_ = page;
        focus_ = -1;
    } else if (shownPage_ == page) {
        shownPage_ = -1;
    }
    Changed();
}

void TerminalView::SetControlText(ControlRef control, const std::wstring& text) {
    model_.SetControlText(control, text);
    Changed();
}

void TerminalView::EnableControl(ControlRef control, bool enabled) {
    model_.EnableControl(control, enabled);
    Changed();
}

void TerminalView::SetDefaultButton(int buttonId) {
    model_.SetDefaultButton(buttonId);
    Changed();
}

void TerminalView::ShowControl(ControlRef control, bool visible) {
    model_.ShowControl(control, visible);
    Changed();
}

// A terminal line is wide enough for any path the wizard shows.
void TerminalView::SetPathText(ControlRef control, const std::wstring& text) { SetControlText(control, text); }

void TerminalView::SetReadOnly(ControlRef control, bool readOnly) {
    model_.SetReadOnly(control, readOnly);
    Changed();
}

// Draw skips frames while plain lines and work run, so the text is written here as it comes.
void TerminalView::AppendText(ControlRef control, const std::wstring& text) {
    model_.AppendText(control, text);
    // Plain lines show the log as it grows instead of the whole frame.
    if (!io_.Sequences() && busy_) io_.Write(text);
    Changed();
}

void TerminalView::SetChecked(ControlRef control, bool checked) {
    model_.SetChecked(control, checked);
    Changed();
}

void TerminalView::SetListItems(ControlRef control, const std::vector<ListItem>& items) {
    model_.SetListItems(control, items);
    Changed();
}

void TerminalView::SelectItem(ControlRef control, int index) {
    model_.SelectItem(control, index);
    Changed();
}

void TerminalView::SetProgressRange(ControlRef control, int minimum, int maximum) {
    model_.SetProgressRange(control, minimum, maximum);
    Changed();
}

void TerminalView::SetProgress(ControlRef control, int position) {
    model_.SetProgress(control, position);
    if (!io_.Sequences() && busy_) {
        // Plain lines: a line at each tenth of the way.
        const int step = model_.Progress(control) / 10;
        if (step != printedProgress_) {
            printedProgress_ = step;
            io_.Write(L"\r\n[" + std::to_wstring(step * 10) + L"%]\r\n");
        }
    }
    Changed();
}

void TerminalView::SetSystemMenuEntry(int command, const std::wstring& text) { model_.SetSystemMenuEntry(command, text); }

// Clearing workRuns lets a signal handler that is waiting return.
void TerminalView::SetWaitCursor(bool waiting) {
    model_.SetWaitCursor(waiting);
    busy_ = waiting;
    workRuns = waiting;
    // An empty printed_ means the next plain print is never taken as unchanged.
    if (!waiting) printed_.clear();  // the frame again in full after the work
    Changed(true);
}

void TerminalView::Beep() {
    model_.Beep();
    io_.Write(L"\a");
}

ShownFrame TerminalView::Shown() const {
    FrameParts parts;
    parts.caption = caption_;
    parts.page = shownPage_;
    const auto layout = layouts_.find(shownPage_);
    parts.layout = layout == layouts_.end() ? nullptr : &layout->second;
    parts.windows = &model_.Windows();
    parts.defaultButton = model_.DefaultButton();
    parts.columns = io_.Columns();
    // There are 16 rows fewer than the terminal, but at least 3: 24 rows give 8, and 18 give 3.
    parts.logLines = std::max(3, io_.Rows() - 16);
    parts.focus = focus_;
    return ShowFrame(parts);
}

// Standard SGR codes: 2 is dim, 1 bold, 4 underlined and 7 reversed. Each is followed by a reset,
// so no look spills into the next line.
std::wstring TerminalView::Styled(const ShownLine& line) const {
    if (!io_.Sequences()) return line.text;
    switch (line.look) {
        case Look::Normal: return line.text;
        case Look::Dim: return kEscape + L"[2m" + line.text + kEscape + L"[0m";
        case Look::Bold: return kEscape + L"[1m" + line.text + kEscape + L"[0m";
        case Look::Heading: return kEscape + L"[4m" + line.text + kEscape + L"[0m";
        case Look::Focused: return kEscape + L"[7m" + line.text + kEscape + L"[0m";
    }
    return line.text;
}

// "  < Back    [ Next > ]    Cancel  " with each button's letter named.
std::wstring TerminalView::ButtonLine(const std::vector<FrameButton>& buttons) const {
    // A default Next button with key N shows as "[ Next ](N)". A disabled button is dimmed, or on
    // plain lines wrapped in dashes.
    std::wstring line = L" ";
    for (const FrameButton& button : buttons) {
        std::wstring shown = button.isDefault ? L"[ " + button.label + L" ]" : L"  " + button.label + L"  ";
        if (button.key != 0) shown += L"(" + std::wstring(1, button.key) + L")";
        if (!button.enabled) shown = io_.Sequences() ? kEscape + L"[2m" + shown + kEscape + L"[0m" : L"-" + shown + L"-";
        line += shown + L"   ";
    }
    return line;
}

void TerminalView::Draw() {
    // The time is taken before the early return, so while plain work runs Changed still waits out
    // the pause.
    dirty_ = false;
    lastDraw_ = std::chrono::steady_clock::now();
    // Plain lines during long work: the log and the progress lines instead.
    if (!io_.Sequences() && busy_) return;
    const ShownFrame shown = Shown();
    std::vector<ShownLine> lines = shown.lines;
    lines.push_back({ButtonLine(shown.buttons)});
    lines.push_back({L"Enter: default button   letters: buttons   1-9 / arrows + Space: controls   ?: About   "
                     L"Ctrl+C: close",
                     Look::Dim});
    WriteScreen(lines);
}

void TerminalView::WriteScreen(const std::vector<ShownLine>& lines) {
    if (io_.Sequences()) {
        std::wstring screen = kClearScreen;
        for (const ShownLine& line : lines) screen += Styled(line) + L"\r\n";
        io_.Write(screen);
        return;
    }
    std::vector<std::wstring> plain;
    for (const ShownLine& line : lines) plain.push_back(line.text);
    // On plain lines an unchanged frame prints nothing, so timed redraws do not repeat it.
    if (plain == printed_) return;
    printed_ = plain;
    std::wstring screen = L"\r\n";
    for (const std::wstring& line : plain) screen += line + L"\r\n";
    io_.Write(screen);
}

// What an action changes in the model itself (a check mark, a choice, a
// text) is drawn too.
void TerminalView::Perform(Action action) {
    // Outside RunFrame there are no events, so actions, including close requests from
    // PumpMessages, do nothing.
    if (events_ == nullptr) return;
    model_.Perform(action, *events_);
    Changed(true);
}

bool TerminalView::closeRequested() const { return closeSignalled || io_.Gone(); }

// This goes through the same Press path as a button, so the logic decides whether closing is
// allowed.
void TerminalView::CloseRequest() {
    Perform(Command(ActionKind::Press, kExitCommand));
}

void TerminalView::StepList(ControlRef list, int by) {
    const script::ControlState* state = model_.Windows().Find(list);
    if (state == nullptr || state->items.empty()) return;
    const int count = static_cast<int>(state->items.size());
    // No wrapping: with 3 items and item 2 selected, +1 clamps to 2 and nothing is sent. From no
    // selection (-1), -1 clamps to 0 and selects the first item.
    const int next = std::clamp(state->selected + by, 0, count - 1);
    if (next != state->selected) Perform(OnControl(ActionKind::Select, list, next));
}

// Acts on numbered control n (0-based): buttons are clicked; a list asks for
// its item, an edit field for its text.
void TerminalView::ActOn(int numbered) {
    // The frame is rebuilt so the numbers match what is drawn. An index out of range, such as
    // Space with no focus (-1), is ignored.
    const ShownFrame shown = Shown();
    if (numbered < 0 || numbered >= static_cast<int>(shown.numbered.size())) return;
    const ControlRef control = shown.numbered[static_cast<std::size_t>(numbered)];
    const script::ControlState* state = model_.Windows().Find(control);
    if (state == nullptr) return;
    if (state->traits.kind == ControlKind::List) {
        std::vector<std::wstring> lines;
        for (std::size_t i = 0; i < state->items.size(); ++i) {
            lines.push_back(L"  " + std::to_wstring(i + 1) + L"  " + state->items[i].text);
        }
        WriteBelow(lines);
        const std::optional<std::wstring> typed = ReadLine(L"Item number: ", L"");
        if (!typed) return;
        try {
            // The prompt is 1-based. Text that stoi cannot read beeps, and a number outside the
            // list does nothing.
            const int item = std::stoi(*typed) - 1;
            if (item >= 0 && item < static_cast<int>(state->items.size())) {
                Perform(OnControl(ActionKind::Select, control, item));
            }
        } catch (const std::exception&) {
            Beep();
        }
        return;
    }
    if (state->traits.kind == ControlKind::Edit) {
        const std::optional<std::wstring> typed = ReadLine(L"New text: ", state->text);
        if (typed) Perform(OnControl(ActionKind::Type, control, 0, platform::WideToUtf8(*typed)));
        return;
    }
    Perform(OnControl(ActionKind::Click, control));
}

void TerminalView::HandleKey(const Key& key) {
    const ShownFrame shown = Shown();
    const int count = static_cast<int>(shown.numbered.size());
    switch (key.kind) {
        case Key::Enter:
            if (model_.DefaultButton() != 0) Perform(Command(ActionKind::Press, model_.DefaultButton()));
            return;
        case Key::Escape:
        case Key::Interrupt: CloseRequest(); return;
        case Key::Up:
        case Key::Down:
        case Key::Tab:
            if (count == 0) return;
            // With 3 controls, Up from focus -1 or 0 goes to 2, and Down or Tab from 2 goes to 0.
            // Down or Tab from -1 goes to 0.
            focus_ = key.kind == Key::Up ? (focus_ <= 0 ? count - 1 : focus_ - 1) : (focus_ + 1) % count;
            Changed(true);
            return;
        case Key::Left:
        case Key::Right:
            if (focus_ >= 0 && focus_ < count) StepList(shown.numbered[static_cast<std::size_t>(focus_)], key.kind == Key::Left ? -1 : 1);
            return;
        case Key::Character: break;
        default: return;
    }
    const wchar_t c = key.character;
    if (c == L'?') {
        Perform(Command(ActionKind::SystemCommand, kAboutCommand));
    } else if (c == L' ') {
        ActOn(focus_);
    } else if (c >= L'1' && c <= L'9') {
        ActOn(c - L'1');
    } else {
        // Digits 1-9 pick controls 0-8. Any other character is matched against the button letters,
        // and a character that matches none is ignored.
        for (const FrameButton& button : shown.buttons) {
            if (button.key == Upper(c)) {
                Perform(Command(ActionKind::Press, button.command));
                return;
            }
        }
    }
}

// The frame runs until the logic ends it. A close request (or a terminal
// that is gone) is the close box; when the logic keeps the frame open even
// then and no one is left to answer, the run ends as cancelled.
int TerminalView::RunFrame(FrameEvents& events) {
    // events_ is set so that Perform acts. result_ is reset so an earlier EndFrame does not end
    // this run.
    events_ = &events;
    result_.reset();
    closeSent_ = false;
    Changed(true);
    while (!result_) {
        // A signal is the close box each time it comes; a terminal that is
        // gone asks once, and no one is left to answer a second time.
        if (closeSignalled.exchange(false)) {
            CloseRequest();
            continue;
        }
        // The first pass with the terminal gone sends the close request. If the frame is still
        // open on the next pass, it ends as Cancel.
        if (io_.Gone()) {
            if (closeSent_) {
                EndFrame(static_cast<int>(app::MessageResult::Cancel));
                break;
            }
            closeSent_ = true;
            CloseRequest();
            continue;
        }
        const Key key = io_.ReadKey(kKeyWaitMs);
        // Closed skips the draw; the next pass sees the gone terminal.
        if (key.kind == Key::Closed) continue;
        if (key.kind != Key::None) HandleKey(key);
        if (dirty_) Draw();
    }
    events_ = nullptr;
    return *result_;
}

// Setting result_ stops RunFrame's loop after its current pass.
void TerminalView::EndFrame(int result) {
    model_.EndFrame(result);
    result_ = result;
}

// The keys are drained without waiting. Only Escape and Ctrl+C act; other keys read here are
// consumed and not acted on. The redraw respects the pause.
void TerminalView::PumpMessages() {
    for (Key key = io_.ReadKey(0); key.kind != Key::None && key.kind != Key::Closed; key = io_.ReadKey(0)) {
        if (key.kind == Key::Interrupt || key.kind == Key::Escape) CloseRequest();
    }
    if (closeSignalled.exchange(false)) CloseRequest();
    if (dirty_) Changed();
}

// Returns nullptr when TerminalIo::Open gives no terminal.
std::unique_ptr<Screen> CreateTerminalView() {
    std::optional<TerminalIo> io = TerminalIo::Open();
    if (!io) return nullptr;
    return std::make_unique<TerminalView>(std::move(*io), script::TranscriptFromEnvironment(true));
}

}  // namespace ui::terminal
