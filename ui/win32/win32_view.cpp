/*
 * Implements the windowed screen over the system's own dialogs. Impl holds the frame and its
 * pages, the icon and image lists they show, the wait-cursor state, and the modal run's end flag
 * and result. Most control methods look up a ControlRef through FrameWindows and do nothing, or
 * answer empty, when there is no such window. Changes the logic makes to text, checks, list items
 * and selection run under QuietChange, so the notifications they cause are not reported back.
 * RunFrame shows the frame and handles messages until EndFrame sets the flag, then hides the frame
 * and answers the result.
 */
#include "ui/win32/win32_view.h"
#include "ui/windowed_view.h"

#include "ui/path_compaction.h"

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/win32/win32_about_box.h"
#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_folder_dialog.h"
#include "ui/win32/win32_frame.h"
#include "ui/win32/win32_geometry.h"
#include "ui/win32/win32_images.h"
#include "ui/win32/win32_message_box.h"
#include "ui/win32/win32_modal.h"
#include "ui/win32/win32_system_menu.h"
#include "ui/win32/win32_api.h"

namespace ui {

namespace {

using app::MessageResult;

// The pictures of extended lists: the size of the language flags.
constexpr int kListPictureWidth = 18;
constexpr int kListPictureHeight = 12;

// The result of a run that EndFrame did not end, and of a frame that cannot be made.
constexpr int kCancelResult = static_cast<int>(MessageResult::Cancel);

// A program whose dialog resources are missing or broken cannot show the
// wizard; the user learns why instead of seeing nothing.
void ReportMissingFrame() {
    // No owner and no caption of its own, because the frame that would own the box does not exist.
    MessageBoxW(nullptr, L"The installer's window cannot be created from its resources.", nullptr,
                MB_OK | MB_ICONERROR);
}

bool IsEdit(HWND window) { return ClassOf(window) == ControlClass::Edit; }

}  // namespace

struct Win32View::Impl {
    // Declared before the windows, so that they outlive the windows that
    // show them.
    OwnedIcon largeIcon;
    // One image list per extended list, replaced whenever that list gets new pictures.
    std::map<HWND, OwnedImageList> listPictures;

    // The cursor that showed when the wait began, put back when it ends.
    HCURSOR cursorBeforeWait = nullptr;
    bool waiting = false;
    // Set by EndFrame; RunUntilEnded reads it by reference between messages.
    bool ended = false;
    int result = kCancelResult;
    FrameWindows windows;

    HWND Control(ControlRef control) const { return windows.Control(control); }

    // MainWindow falls back to the active window while the frame is hidden or not yet made.
    HWND Owner(app::MessageOwner owner) const {
        switch (owner) {
            case app::MessageOwner::None: return nullptr;
            case app::MessageOwner::ActiveWindow: return GetActiveWindow();
            case app::MessageOwner::MainWindow: {
                HWND frame = windows.ExistingFrame();
                return frame != nullptr && IsWindowVisible(frame) ? frame : GetActiveWindow();
            }
        }
        return nullptr;
    }
};

// The version 6 classes (from the manifest) serve every dialog of the
// view, the About box as much as the frame.
Win32View::Win32View() : impl_(std::make_unique<Impl>()) { RegisterControlClasses(); }

// Defined here, where Impl is complete, so that the unique_ptr can destroy it.
Win32View::~Win32View() = default;

MessageResult Win32View::ShowMessageBox(const app::MessageBoxRequest& request) {
    return RunMessageBox(impl_->Owner(request.owner), request);
}

void Win32View::SetCaption(const std::wstring& text) {
    // Frame() makes the frame at first need, so the caption can be set before the run.
    if (HWND frame = impl_->windows.Frame()) SetWindowTextW(frame, text.c_str());
}

void Win32View::SetLargeIcon(int iconResource) {
    HWND frame = impl_->windows.Frame();
    if (frame == nullptr) return;
    // Loaded at the system's large-icon size; an icon that cannot be loaded leaves the current one
    // in place.
    OwnedIcon icon = LoadIconResource(iconResource, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    if (icon.get() == nullptr) return;
    SendMessageW(frame, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon.get()));
    // The icon shown before is released once the frame no longer uses it.
    impl_->largeIcon = std::move(icon);
}

bool Win32View::CreatePage(int page, int dialogId) { return impl_->windows.CreatePage(page, dialogId); }

// The frame itself is shown by the modal run alone.
void Win32View::ShowPage(int page, bool visible) {
    HWND window = page == kFrameWindow ? nullptr : impl_->windows.Window(page);
    if (window == nullptr) return;
    ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
    // Hiding a page that holds the focus moves the focus to a control that is still shown.
    if (!visible) impl_->windows.LeaveHidden(window);
}

std::optional<Rect> Win32View::ControlRect(ControlRef control) const {
    HWND frame = impl_->windows.ExistingFrame();
    HWND window = impl_->Control(control);
    if (frame == nullptr || window == nullptr) return std::nullopt;
    return RectInFrame(frame, window);
}

void Win32View::MoveControl(ControlRef control, const Rect& rect) {
    HWND frame = impl_->windows.ExistingFrame();
    HWND window = impl_->Control(control);
    if (frame == nullptr || window == nullptr) return;
    // The frame's rectangle sets only its client size and keeps its position. Example: {0, 0, 500,
    // 380} gives a client area of 500 by 380.
    if (window == frame) {
        SetClientSize(frame, rect.right - rect.left, rect.bottom - rect.top);
    } else {
        PlaceInFrame(frame, window, rect);
    }
}

void Win32View::SetControlText(ControlRef control, const std::wstring& text) {
    HWND window = impl_->Control(control);
    if (window == nullptr) return;
    // Setting the text can make the control notify its page; under QuietChange that is not
    // reported as the user's doing.
    const FrameWindows::QuietChange quiet(impl_->windows);
    SetWindowTextW(window, text.c_str());
}

std::wstring Win32View::ControlText(ControlRef control) const {
    HWND window = impl_->Control(control);
    return window == nullptr ? std::wstring() : ShownText(window);
}

void Win32View::EnableControl(ControlRef control, bool enabled) {
    HWND window = impl_->Control(control);
    if (window != nullptr) EnableWindow(window, enabled ? TRUE : FALSE);
}

bool Win32View::IsControlEnabled(ControlRef control) const {
    HWND window = impl_->Control(control);
    return window != nullptr && IsWindowEnabled(window) != FALSE;
}

void Win32View::SetDefaultButton(int buttonId) {
    HWND frame = impl_->windows.ExistingFrame();
    HWND button = impl_->Control({kFrameWindow, buttonId});
    // Only a frame control that IsPushButton accepts becomes the default. The focus then moves to
    // it, or waits until the frame is shown.
    if (frame == nullptr || !IsPushButton(button)) return;
    SendMessageW(frame, DM_SETDEFID, static_cast<WPARAM>(buttonId), 0);
    impl_->windows.Focus(button);
}

void Win32View::ShowControl(ControlRef control, bool visible) {
    HWND window = impl_->Control(control);
    if (window == nullptr) return;
    ShowWindow(window, visible ? SW_SHOW : SW_HIDE);
    if (!visible) impl_->windows.LeaveHidden(window);
}

// The window's own visibility, whether or not its page is shown.
bool Win32View::IsControlVisible(ControlRef control) const {
    HWND window = impl_->Control(control);
    // WS_VISIBLE is read directly because IsWindowVisible would also answer false for a control
    // whose page is hidden.
    return window != nullptr && (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

void Win32View::SetPathText(ControlRef control, const std::wstring& text) {
    if (impl_->Control(control) == nullptr) return;
    // CompactPath measures each part through TextWidth on this same control and fits the text to
    // ClientWidth. The part is copied into a string because TextWidth takes one.
    const TextMeasure measure = [this, control](std::wstring_view part) {
        return TextWidth(control, std::wstring(part));
    };
    SetControlText(control, CompactPath(text, ClientWidth(control), measure));
}

int Win32View::TextWidth(ControlRef control, const std::wstring& text) const {
    return TextWidthIn(impl_->Control(control), text);
}

int Win32View::ClientWidth(ControlRef control) const {
    HWND window = impl_->Control(control);
    return window == nullptr ? 0 : LineRoom(window);
}

// The system reads a limit of 0 as its own largest one.
void Win32View::SetTextLimit(ControlRef control, int characters) {
    HWND window = impl_->Control(control);
    // Negative counts are clamped to 0; controls other than edits are left unchanged.
    if (IsEdit(window)) SendMessageW(window, EM_SETLIMITTEXT, static_cast<WPARAM>(std::max(characters, 0)), 0);
}

void Win32View::SetReadOnly(ControlRef control, bool readOnly) {
    HWND window = impl_->Control(control);
    if (IsEdit(window)) SendMessageW(window, EM_SETREADONLY, readOnly ? TRUE : FALSE, 0);
}

void Win32View::FocusWithTextSelected(ControlRef control) {
    HWND window = impl_->Control(control);
    if (window == nullptr) return;
    // Focus goes through FrameWindows, so a hidden frame hands it over once shown; the text is
    // selected at once.
    impl_->windows.Focus(window);
    SelectWholeText(window);
}

void Win32View::AppendText(ControlRef control, const std::wstring& text) {
    HWND window = impl_->Control(control);
    if (window == nullptr) return;
    // The appended text is the logic's change, so it is not reported.
    const FrameWindows::QuietChange quiet(impl_->windows);
    AppendToEdit(window, text);
}

void Win32View::ScrollToTop(ControlRef control) {
    if (HWND window = impl_->Control(control)) ScrollEditToTop(window);
}

void Win32View::SetChecked(ControlRef control, bool checked) {
    HWND window = impl_->Control(control);
    if (window == nullptr) return;
    const FrameWindows::QuietChange quiet(impl_->windows);
    SetCheckMark(window, checked);
}

bool Win32View::IsChecked(ControlRef control) const {
    HWND window = impl_->Control(control);
    return window != nullptr && HasCheckMark(window);
}

void Win32View::SetListImages(ControlRef control, const std::vector<int>& iconResources) {
    HWND list = impl_->Control(control);
    // Anything but an extended list is passed over.
    if (ClassOf(list) != ControlClass::ExtendedList) return;
    // The pictures are 18 by 12. An icon that cannot be loaded gets a grey picture, so the items'
    // picture indexes stay in order.
    OwnedImageList pictures = IconImageList(iconResources, kListPictureWidth, kListPictureHeight);
    SetListPictures(list, pictures.get());
    // The list shown before is released once the control no longer uses it.
    impl_->listPictures[list] = std::move(pictures);
}

void Win32View::SetDroppedWidth(ControlRef control, int width) {
    if (HWND list = impl_->Control(control)) SetListDroppedWidth(list, width);
}

void Win32View::SetListItems(ControlRef control, const std::vector<ListItem>& items) {
    HWND list = impl_->Control(control);
    if (list == nullptr) return;
    const FrameWindows::QuietChange quiet(impl_->windows);
    // Refilling and selecting would otherwise report selection changes the user never made.
    FillList(list, items);
}

void Win32View::SelectItem(ControlRef control, int index) {
    HWND list = impl_->Control(control);
    if (list == nullptr) return;
    const FrameWindows::QuietChange quiet(impl_->windows);
    SelectListItem(list, index);
}

int Win32View::SelectedItem(ControlRef control) const {
    HWND list = impl_->Control(control);
    // -1 when there is no such control.
    return list == nullptr ? -1 : SelectedListItem(list);
}

void Win32View::SetProgressRange(ControlRef control, int minimum, int maximum) {
    if (HWND bar = impl_->Control(control)) ui::SetProgressRange(bar, minimum, maximum);
}

void Win32View::SetProgress(ControlRef control, int position) {
    if (HWND bar = impl_->Control(control)) SetProgressPosition(bar, position);
}

int Win32View::Progress(ControlRef control) const {
    HWND bar = impl_->Control(control);
    return bar == nullptr ? 0 : ProgressPosition(bar);
}

// HasSystemMenu, AppendSystemMenuSeparator and SetSystemMenuEntry make the frame if needed.
// DeleteSystemMenuEntry and EnableSystemMenuEntry use only an existing frame and do nothing before
// there is one.
bool Win32View::HasSystemMenu() const { return SystemMenu(impl_->windows.Frame()).Exists(); }

void Win32View::AppendSystemMenuSeparator() { SystemMenu(impl_->windows.Frame()).AppendSeparator(); }

void Win32View::SetSystemMenuEntry(int command, const std::wstring& text) {
    SystemMenu(impl_->windows.Frame()).SetEntry(command, text);
}

void Win32View::DeleteSystemMenuEntry(int command) {
    SystemMenu(impl_->windows.ExistingFrame()).DeleteEntry(command);
}

void Win32View::EnableSystemMenuEntry(int command, bool enabled) {
    SystemMenu(impl_->windows.ExistingFrame()).EnableEntry(command, enabled);
}

// The frame's windows keep showing the wait cursor while the mouse moves
// over them (win32_frame.h); it shows at once, wherever the mouse is.
void Win32View::SetWaitCursor(bool waiting) {
    // A repeated call with the same state returns here, so cursorBeforeWait is never overwritten
    // by the wait cursor itself.
    if (impl_->waiting == waiting) return;
    impl_->waiting = waiting;
    impl_->windows.SetWaiting(waiting);
    if (waiting) {
        // SetCursor answers the cursor it replaces; that cursor is kept so it can be put back.
        impl_->cursorBeforeWait = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    } else {
        // When there was no cursor before the wait, the arrow is shown.
        SetCursor(impl_->cursorBeforeWait != nullptr ? impl_->cursorBeforeWait : LoadCursorW(nullptr, IDC_ARROW));
        impl_->cursorBeforeWait = nullptr;
    }
}

void Win32View::Beep() { MessageBeep(MB_ICONWARNING); }

void Win32View::RunAboutBox(const AboutBox& box) {
    RunAboutDialog(impl_->Owner(app::MessageOwner::MainWindow), box);
}

FolderBrowseResult Win32View::BrowseForFolder(const FolderBrowseRequest& request, FolderBrowseEvents& events) {
    return RunFolderDialog(impl_->Owner(app::MessageOwner::MainWindow), request, events);
}

int Win32View::RunFrame(FrameEvents& events) {
    HWND frame = impl_->windows.Frame();
    if (frame == nullptr) {
        // Without a frame there is nothing to run; the user is told, and the answer is Cancel.
        ReportMissingFrame();
        return kCancelResult;
    }
    // Reset for each run. Otherwise, an earlier EndFrame would leave ended set and the new run
    // would end without handling a single message.
    impl_->ended = false;
    impl_->result = kCancelResult;
    // Events are reported only during the run. Listen(nullptr) comes before Hide, so hiding the
    // frame reports nothing.
    impl_->windows.Listen(&events);
    impl_->windows.Show();
    // A run the thread's quit request ends answers Cancel.
    RunUntilEnded(frame, impl_->ended);
    impl_->windows.Listen(nullptr);
    impl_->windows.Hide();
    return impl_->result;
}

void Win32View::EndFrame(int result) {
    HWND frame = impl_->windows.ExistingFrame();
    // Without a frame there is no run to end, and the result is left as it was.
    if (frame == nullptr) return;
    impl_->result = result;
    impl_->ended = true;
    // Wakes the run should it be waiting for a message.
    PostMessageW(frame, WM_NULL, 0, 0);
}

// Handles only messages already queued. A quit request found here is posted again, and RunFrame's
// loop then ends on it.
void Win32View::PumpMessages() { PumpWaitingMessages(impl_->windows.ExistingFrame()); }

// Makes the windowed screen as this view.
std::unique_ptr<Screen> CreateWindowedView() { return std::make_unique<Win32View>(); }

}  // namespace ui
