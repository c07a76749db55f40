// The frame and its pages as the wizard logic sees them. The logic (frame,
// pages, About box) is plain code over this interface; a realisation draws
// real windows (Qt) or performs a script and writes a transcript. Message
// boxes are a separate interface of the application core (app/message_boxes.h);
// a realisation offers both (ui/screen.h).
#pragma once

#include <compare>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "ui/folder_browse.h"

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

// The About box as the logic fills it: the view builds the box from its
// dialog layout, shows it modally and returns when it is closed (its OK
// button is the only way out).
struct AboutBox {
    int dialogId = 100;
    std::wstring caption;
    // Texts that replace those of the layout's controls, by control id; the
    // other controls (icon, contact lines) show what the layout holds.
    std::map<int, std::wstring> texts;
};

// The installation state as "name: value" pairs, in the order to show them.
using StateLines = std::vector<std::pair<std::string, std::string>>;

// What the view reports to the wizard logic while the frame runs.
class FrameEvents {
public:
    virtual ~FrameEvents() = default;
    // A push button of the frame was pressed; the window's close request
    // arrives as command 2 (the cancel command).
    virtual void OnCommand(int command) = 0;
    // An entry of the window's system menu was chosen.
    virtual void OnSystemCommand(int command) = 0;
    // The window's system menu is about to open; minimized: the window is
    // minimised now. Views without a system menu never report it.
    virtual void OnSystemMenuOpening(bool /*minimized*/) {}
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
    // ui/pages.h), with the controls its layout lists; false when the page
    // cannot be made.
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
    // False for a control the view does not have.
    virtual bool IsControlEnabled(ControlRef control) const = 0;
    // Makes a push button of the frame the one the Enter key presses and
    // gives it the keyboard focus.
    virtual void SetDefaultButton(int buttonId) = 0;
    virtual void ShowControl(ControlRef control, bool visible) = 0;
    // False for a control the view does not have.
    virtual bool IsControlVisible(ControlRef control) const = 0;
    // A text holding a path, shortened so that it fits the control's width
    // the way the system's path compaction does (ui/path_compaction.h): the
    // control then holds the shortened text.
    virtual void SetPathText(ControlRef control, const std::wstring& text) = 0;

    // --- measures, in pixels, in the font of the control's window ---
    virtual int TextWidth(ControlRef control, const std::wstring& text) const = 0;
    // The width a line of text can take in the control: its client area
    // without its inner left and right margins. 0 for a control the view does
    // not have.
    virtual int ClientWidth(ControlRef control) const = 0;

    // --- edit fields ---
    // The most characters the user can type; a longer text the logic sets
    // stays whole.
    virtual void SetTextLimit(ControlRef control, int characters) = 0;
    // A read-only field shows its text and lets it be selected, not changed.
    virtual void SetReadOnly(ControlRef control, bool readOnly) = 0;
    // Gives the field the keyboard focus with its whole text selected.
    virtual void FocusWithTextSelected(ControlRef control) = 0;
    // Multi-line fields: puts the caret at the end, inserts the text there
    // (the user cannot undo it) and scrolls so that the end shows.
    virtual void AppendText(ControlRef control, const std::wstring& text) = 0;
    // Scrolls a multi-line field back to its first line.
    virtual void ScrollToTop(ControlRef control) = 0;

    // --- check boxes and option buttons ---
    // Sets one button's check state only: the other option buttons of its
    // group are left as they are.
    virtual void SetChecked(ControlRef control, bool checked) = 0;
    // False for a control the view does not have.
    virtual bool IsChecked(ControlRef control) const = 0;

    // --- combo box lists (extended: each item may show a picture) ---
    // The pictures of the list's items, by icon resource id; ListItem::image
    // indexes this list.
    virtual void SetListImages(ControlRef control, const std::vector<int>& iconResources) = 0;
    // The smallest width of the opened list.
    virtual void SetDroppedWidth(ControlRef control, int width) = 0;
    // Replaces the list's items; afterwards no item is selected.
    virtual void SetListItems(ControlRef control, const std::vector<ListItem>& items) = 0;
    // Selects the item at index; an index that names no item selects none.
    virtual void SelectItem(ControlRef control, int index) = 0;
    // The selected item's index; -1 when none is selected or there is no
    // such list.
    virtual int SelectedItem(ControlRef control) const = 0;

    // --- progress bars, from 0 to 100 unless given another range ---
    virtual void SetProgressRange(ControlRef control, int minimum, int maximum) = 0;
    // Positions outside the range are taken as the nearest end.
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

    // --- the application ---
    // The wait cursor over the installer's windows while long work runs.
    virtual void SetWaitCursor(bool waiting) = 0;
    // The warning sound, for a request the window refuses.
    virtual void Beep() = 0;
    // The wizard starts over this installation state. Only a view that
    // writes a record of the run shows it.
    virtual void AnnounceWizard(const StateLines& state) = 0;

    // --- modal dialogs over the frame ---
    virtual void RunAboutBox(const AboutBox& box) = 0;
    // Shows the system's folder-browse dialog and reports its events until
    // it closes. A folder the logic selects through the dialog is reported
    // back as a selection change before SelectFolder returns.
    virtual FolderBrowseResult BrowseForFolder(const FolderBrowseRequest&, FolderBrowseEvents&) = 0;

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
