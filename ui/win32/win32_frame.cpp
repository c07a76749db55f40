#include "ui/pages.h"

#include <utility>

#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_frame.h"
#include "ui/win32/win32_api.h"

namespace ui {

namespace {

// Items the program never addresses carry the id -1, as 16 or 32 bits.
bool IsNamedControl(int id) { return id != 0 && id != -1 && id != 0xFFFF; }

HINSTANCE Program() { return GetModuleHandleW(nullptr); }

}  // namespace

FrameWindows::~FrameWindows() {
    events_ = nullptr;
    // The pages are the frame's children and go with it.
    if (frame_ != nullptr && IsWindow(frame_)) DestroyWindow(frame_);
}

HWND FrameWindows::Frame() {
    if (frame_ != nullptr || frameFailed_) return frame_;
    RegisterControlClasses();
    frame_ = CreateDialogParamW(Program(), MAKEINTRESOURCEW(kFrameDialog), nullptr, &FrameProc,
                                reinterpret_cast<LPARAM>(this));
    frameFailed_ = frame_ == nullptr;
    return frame_;
}

bool FrameWindows::CreatePage(int page, int dialogId) {
    if (page == kFrameWindow || pages_.contains(page) || dialogId <= 0 || dialogId > 0xFFFF) return false;
    HWND frame = Frame();
    if (frame == nullptr) return false;
    auto context = std::make_unique<PageContext>(PageContext{this, page});
    HWND window = CreateDialogParamW(Program(), MAKEINTRESOURCEW(dialogId), frame, &PageProc,
                                     reinterpret_cast<LPARAM>(context.get()));
    if (window == nullptr) return false;
    ShowWindow(window, SW_HIDE);
    contexts_[page] = std::move(context);
    pages_[page] = window;
    return true;
}

HWND FrameWindows::Window(int window) const {
    if (window == kFrameWindow) return frame_;
    const auto found = pages_.find(window);
    return found == pages_.end() ? nullptr : found->second;
}

HWND FrameWindows::Control(ControlRef control) const {
    HWND window = Window(control.window);
    if (window == nullptr || control.id == kWholeWindow) return window;
    return GetDlgItem(window, control.id);
}

void FrameWindows::Show() {
    if (frame_ == nullptr) return;
    ShowWindow(frame_, SW_SHOW);
    SetForegroundWindow(frame_);
    HWND wanted = std::exchange(pendingFocus_, nullptr);
    if (wanted != nullptr && IsWindow(wanted) && IsWindowVisible(wanted)) Focus(wanted);
    HWND focus = GetFocus();
    if (focus == nullptr || !IsChild(frame_, focus)) SendMessageW(frame_, WM_NEXTDLGCTL, 0, FALSE);
}

void FrameWindows::Hide() {
    if (frame_ != nullptr) ShowWindow(frame_, SW_HIDE);
}

void FrameWindows::Focus(HWND control) {
    if (frame_ == nullptr || control == nullptr) return;
    if (!IsWindowVisible(frame_)) {
        pendingFocus_ = control;
        return;
    }
    SendMessageW(frame_, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
}

void FrameWindows::LeaveHidden(HWND window) {
    if (frame_ == nullptr || window == nullptr) return;
    if (pendingFocus_ == window || IsChild(window, pendingFocus_)) pendingFocus_ = nullptr;
    HWND focus = GetFocus();
    // The dialog manager looks for the next control from the hidden one and
    // passes over whatever is hidden.
    if (focus != nullptr && (focus == window || IsChild(window, focus))) SendMessageW(frame_, WM_NEXTDLGCTL, 0, FALSE);
}

INT_PTR CALLBACK FrameWindows::FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) SetWindowLongPtrW(window, DWLP_USER, lParam);
    auto* self = reinterpret_cast<FrameWindows*>(GetWindowLongPtrW(window, DWLP_USER));
    return self != nullptr && self->OnFrameMessage(window, message, wParam, lParam) ? TRUE : FALSE;
}

INT_PTR CALLBACK FrameWindows::PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        // A page takes the focus only when the frame leads it there.
        return FALSE;
    }
    const auto* context = reinterpret_cast<const PageContext*>(GetWindowLongPtrW(window, DWLP_USER));
    if (context == nullptr) return FALSE;
    return context->windows->OnPageMessage(*context, window, message, wParam, lParam) ? TRUE : FALSE;
}

bool FrameWindows::OnFrameMessage(HWND frame, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        // The dialog manager then gives the focus to the first control.
        case WM_INITDIALOG: return true;
        case WM_COMMAND: return OnFrameCommand(wParam, lParam);
        // The close box and Alt+F4 are the cancel command; the logic decides.
        case WM_CLOSE: ReportCommand(IDCANCEL); return true;
        case WM_SYSCOMMAND: return OnSystemCommand(wParam);
        case WM_INITMENUPOPUP: return OnMenuOpening(frame, lParam);
        case WM_SETCURSOR: return ShowWaitCursor(frame);
        default: return false;
    }
}

bool FrameWindows::OnPageMessage(const PageContext& context, HWND page, UINT message, WPARAM wParam,
                                 LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            return ReportControlEvent(context.page, page, reinterpret_cast<HWND>(lParam), HIWORD(wParam));
        case WM_SETCURSOR: return ShowWaitCursor(page);
        default: return false;
    }
}

bool FrameWindows::OnFrameCommand(WPARAM wParam, LPARAM lParam) {
    HWND sender = reinterpret_cast<HWND>(lParam);
    // Enter on a page's push button reaches the frame, from that button.
    if (sender != nullptr && GetAncestor(sender, GA_PARENT) != frame_) {
        const std::optional<int> page = PageHolding(sender);
        return page && ReportControlEvent(*page, Window(*page), sender, HIWORD(wParam));
    }
    if (HIWORD(wParam) != BN_CLICKED || LOWORD(wParam) == 0) return false;
    ReportCommand(LOWORD(wParam));
    return true;
}

// Every system command is reported; the system then handles its own ones,
// except that a window of one size keeps its size and place when asked to
// maximise.
bool FrameWindows::OnSystemCommand(WPARAM command) {
    if (events_ != nullptr) events_->OnSystemCommand(static_cast<int>(command));
    return (command & 0xFFF0) == SC_MAXIMIZE;
}

// Only the system menu is reported; the high word of lParam tells it.
bool FrameWindows::OnMenuOpening(HWND frame, LPARAM lParam) {
    if (HIWORD(lParam) == 0) return false;
    if (events_ != nullptr) events_->OnSystemMenuOpening(IsIconic(frame) != FALSE);
    return true;
}

bool FrameWindows::ReportControlEvent(int page, HWND pageWindow, HWND sender, unsigned code) {
    if (events_ == nullptr || quiet_ > 0 || sender == nullptr) return false;
    HWND control = DirectChildOf(pageWindow, sender);
    if (control == nullptr) return false;
    const std::optional<ControlEvent> event = EventOf(control, code);
    const int id = GetDlgCtrlID(control);
    if (!event || !IsNamedControl(id)) return false;
    events_->OnControlEvent({page, id}, *event);
    return true;
}

void FrameWindows::ReportCommand(int command) {
    if (events_ != nullptr) events_->OnCommand(command);
}

bool FrameWindows::ShowWaitCursor(HWND window) const {
    if (!waiting_) return false;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    SetWindowLongPtrW(window, DWLP_MSGRESULT, TRUE);
    return true;
}

std::optional<int> FrameWindows::PageHolding(HWND window) const {
    for (const auto& [page, pageWindow] : pages_) {
        if (IsChild(pageWindow, window)) return page;
    }
    return std::nullopt;
}

}  // namespace ui
