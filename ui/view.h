// The frame and its pages as the wizard logic sees them. The logic (frame,
// pages, About box) is plain code over this interface; a realisation draws
// real windows (Qt) or performs a script and writes a transcript. Message
// boxes are a separate interface of the application core (app/message_boxes.h);
// a realisation offers both (ui/screen.h).
#pragma once

#include <compare>
#include <optional>
#include <string>
#include <vector>

namespace ui {

// The window a control belongs to: the frame, or a page by its index
// (ui/pages.h).
inline constexpr int kFrameWindow = -1;
// The control id that names the window itself (no dialog control has id 0).
inline constexpr int kWholeWindow = 0;

struct ControlRef {
    int window = kFrameWindow;
    int id = kWholeWindow;

    bool operator==(const ControlRef&) const = default;
    auto operator<=>(const ControlRef&) const = default;
};

// A rectangle in the frame's client coordinates, in pixels.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    bool operator==(const Rect&) const = default;
};

// What the user did to a control of a page. Changes the logic makes through
// the View are never reported back as events.
enum class ControlEvent {
    Clicked,           // a push button, check box or option button was clicked
    SelectionChanged,  // the user chose an item of a list
    TextChanged,       // the user changed the text of an edit field
};

// An item of a combo box list.
struct ListItem {
    std::wstring text;
    // The index of the item's picture in the list's image list; -1: none.
    int image = -1;

    bool operator==(const ListItem&) const = default;
};

// What the view reports to the wizard logic while the frame runs.
class FrameEvents {
public:
    virtual ~FrameEvents() = default;
    // A push button of the frame was pressed; the window's close request
    // arrives as command 2 (the cancel command).
    virtual void OnCommand(int command) = 0;
    // An entry of the window's system menu was chosen.
    virtual void OnSystemCommand(int command) = 0;
    // The user acted on a control of a page. A click on a check box or an
    // option button is reported after its check state has changed.
    virtual void OnControlEvent(ControlRef control, ControlEvent event) = 0;
};

class View {
public:
    virtual ~View() = default;

    // --- the frame window ---
    virtual void SetCaption(const std::wstring& text) = 0;
    // The window's large icon, by icon resource id.
    virtual void SetLargeIcon(int iconResource) = 0;
    // Creates page `page` as a hidden child window of the frame from the
    // dialog resource `dialogId` (the table of pages and their dialogs is in
    // ui/pages.h); false when the page cannot be made. The views do not read
    // dialog resources yet: until they do, a page is made empty and its
    // controls are whatever the realisation is given otherwise.
    virtual bool CreatePage(int page, int dialogId) = 0;
    virtual void ShowPage(int page, bool visible) = 0;

    // --- controls, and the pages themselves as kWholeWindow ---
    // nullopt when the view has no such control.
    virtual std::optional<Rect> ControlRect(ControlRef control) const = 0;
    virtual void MoveControl(ControlRef control, const Rect& rect) = 0;
    virtual void SetControlText(ControlRef control, const std::wstring& text) = 0;
    // The text the control shows now, what the user typed included; lines
    // break with "\r\n". Empty for a control the view does not have.
    virtual std::wstring ControlText(ControlRef control) const = 0;
    virtual void EnableControl(ControlRef control, bool enabled) = 0;
    virtual bool IsControlEnabled(ControlRef control) const = 0;
    // Makes a push button of the frame the one the Enter key presses and
    // gives it the keyboard focus.
    virtual void SetDefaultButton(int buttonId) = 0;

    // --- check boxes and option buttons ---
    // Sets one button's check state only: the other option buttons of its
    // group are left as they are.
    virtual void SetChecked(ControlRef control, bool checked) = 0;
    // False for a control the view does not have.
    virtual bool IsChecked(ControlRef control) const = 0;

    // --- combo box lists ---
    // Replaces the list's items; afterwards no item is selected.
    virtual void SetListItems(ControlRef control, const std::vector<ListItem>& items) = 0;
    // Selects the item at index; an index that names no item selects none.
    virtual void SelectItem(ControlRef control, int index) = 0;
    // The selected item's index; -1 when none is selected or there is no
    // such list.
    virtual int SelectedItem(ControlRef control) const = 0;

    // --- progress bars, from 0 to 100 ---
    // Positions outside 0..100 are taken as the nearest end.
    virtual void SetProgress(ControlRef control, int position) = 0;
    // 0 for a bar the view does not have.
    virtual int Progress(ControlRef control) const = 0;

    // --- the window's system menu ---
    virtual bool HasSystemMenu() const = 0;
    virtual void AppendSystemMenuSeparator() = 0;
    // Appends an entry, or changes the text of the entry with this command.
    virtual void SetSystemMenuEntry(int command, const std::wstring& text) = 0;
    virtual void DeleteSystemMenuEntry(int command) = 0;
    virtual void EnableSystemMenuEntry(int command, bool enabled) = 0;

    // --- the modal run ---
    // Shows the frame and runs it until EndFrame; returns EndFrame's result.
    virtual int RunFrame(FrameEvents& events) = 0;
    virtual void EndFrame(int result) = 0;
    // Handles the window messages waiting now, then returns. Long work that
    // runs inside the modal run (the installation) calls it now and then so
    // that the window stays alive; everything stays on the one thread.
    virtual void PumpMessages() = 0;
};

}  // namespace ui
