// The frame (dialog 102) and its pages as the system's own dialogs, built
// from the executable's dialog resources, and the messages of theirs the
// logic hears of: the frame's buttons as commands (its close request and
// Escape as the cancel command 2), its system menu, and what the user does
// to the pages' controls. The pages are child dialogs of the frame, so the
// dialog manager leads Tab, Enter and Escape through all of them.
#pragma once

#include <map>
#include <memory>
#include <optional>

#include "ui/view.h"
#include "ui/win32/win32_api.h"

namespace ui {

class FrameWindows {
public:
    FrameWindows() = default;
    ~FrameWindows();
    FrameWindows(const FrameWindows&) = delete;
    FrameWindows& operator=(const FrameWindows&) = delete;

    // The frame, created hidden at first need; nullptr when the executable's
    // layout cannot be made into a window.
    HWND Frame();
    // The frame when it was made; nothing is created.
    HWND ExistingFrame() const { return frame_; }
    // Page `page` as a hidden child dialog of the frame, at its layout's
    // place; false when the page exists already or cannot be made.
    bool CreatePage(int page, int dialogId);
    // The frame or a page; nullptr when there is none.
    HWND Window(int window) const;
    // A control of the frame or of a page (a direct child with its id), or
    // the window itself for kWholeWindow; nullptr when there is none.
    HWND Control(ControlRef control) const;

    // While `events` is set, the windows report what the user does to it.
    void Listen(FrameEvents* events) { events_ = events; }
    // The wait cursor over the windows while set.
    void SetWaiting(bool waiting) { waiting_ = waiting; }

    // Shows the frame and gives the focus where the logic last asked for it.
    void Show();
    void Hide();
    // Gives a control the keyboard focus as the dialog manager does; while
    // the frame is hidden, once it shows.
    void Focus(HWND control);
    // After `window` was hidden: the focus it held moves on to the next
    // control that can take it. (A disabled control keeps the focus, so that
    // Enter on it reaches the logic, which ignores it.)
    void LeaveHidden(HWND window);

    // A change the logic makes: the notifications it causes are not the
    // user's and are not reported.
    class QuietChange {
    public:
        explicit QuietChange(FrameWindows& windows) : windows_(windows) { ++windows_.quiet_; }
        ~QuietChange() { --windows_.quiet_; }
        QuietChange(const QuietChange&) = delete;
        QuietChange& operator=(const QuietChange&) = delete;

    private:
        FrameWindows& windows_;
    };

private:
    struct PageContext {
        FrameWindows* windows;
        int page;
    };

    static INT_PTR CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    bool OnFrameMessage(HWND frame, UINT message, WPARAM wParam, LPARAM lParam);
    bool OnPageMessage(const PageContext& context, HWND page, UINT message, WPARAM wParam, LPARAM lParam);
    bool OnFrameCommand(WPARAM wParam, LPARAM lParam);
    bool OnSystemCommand(WPARAM command);
    bool OnMenuOpening(HWND frame, LPARAM lParam);
    bool ReportControlEvent(int page, HWND pageWindow, HWND sender, unsigned code);
    void ReportCommand(int command);
    bool ShowWaitCursor(HWND window) const;
    std::optional<int> PageHolding(HWND window) const;

    HWND frame_ = nullptr;
    bool frameFailed_ = false;
    std::map<int, HWND> pages_;
    // Each page's dialog procedure finds its index here; kept as long as the
    // windows live.
    std::map<int, std::unique_ptr<PageContext>> contexts_;
    FrameEvents* events_ = nullptr;
    HWND pendingFocus_ = nullptr;
    int quiet_ = 0;
    bool waiting_ = false;
};

}  // namespace ui
