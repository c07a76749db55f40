// The controls of the native dialogs, as the view reads and changes them:
// what kind of control a window is, its text, and the state each kind
// keeps (check marks, list items, edit fields, progress). Every function
// takes the control's window and does nothing (or answers as for a control
// the view does not have) when the window is not of a kind that keeps the
// state.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/view.h"
#include "ui/win32/win32_api.h"

namespace ui {

enum class ControlClass {
    Button,
    Static,
    Edit,
    ExtendedList,  // ComboBoxEx32: items with pictures
    List,          // a plain combo box
    ProgressBar,
    Other,
};

// Registers the common control classes the dialogs use (extended combo
// box, progress bar, the standard ones of version 6); once per process.
void RegisterControlClasses();

ControlClass ClassOf(HWND control);
bool IsPushButton(HWND control);
// A check box or an option button.
bool IsCheckButton(HWND control);
bool IsMultiLineEdit(HWND control);
// An extended or a plain combo box.
bool IsList(HWND control);

// The window of `parent` (a dialog) that holds `window`: the window itself
// when it is a direct child, the control that wraps it otherwise (the inner
// combo box of an extended list); nullptr when it is not inside `parent`.
HWND DirectChildOf(HWND parent, HWND window);

// The event a notification code of a control stands for, when it is one the
// logic hears of: a click on a button, the user's choice in a list, an edit
// of a field's text.
std::optional<ControlEvent> EventOf(HWND control, unsigned code);

std::wstring WindowText(HWND window);
// What the control shows: a list's chosen item, any other control's text.
std::wstring ShownText(HWND control);

// Width in pixels of `text` in the control's font (its dialog's when the
// control has none of its own).
int TextWidthIn(HWND control, std::wstring_view text);
// The width a line of text can take: the client area, less an edit field's
// inner margins.
int LineRoom(HWND control);

// --- edit fields ---
void SelectWholeText(HWND edit);
// Multi-line fields get the text at their end, where the caret goes, and
// scroll it into view; the user cannot undo it. A single-line field gets
// its whole text anew, so that no typing limit cuts it.
void AppendToEdit(HWND edit, const std::wstring& text);
void ScrollEditToTop(HWND edit);

// --- check boxes and option buttons ---
void SetCheckMark(HWND button, bool checked);
bool HasCheckMark(HWND button);

// --- lists ---
void SetListPictures(HWND list, HIMAGELIST pictures);
// Replaces the items; afterwards none is selected.
void FillList(HWND list, const std::vector<ListItem>& items);
// An index that names no item selects none.
void SelectListItem(HWND list, int index);
int SelectedListItem(HWND list);
void SetListDroppedWidth(HWND list, int width);

// --- progress bars ---
void SetProgressRange(HWND bar, int minimum, int maximum);
// Taken as the nearest end of the range when outside it.
void SetProgressPosition(HWND bar, int position);
int ProgressPosition(HWND bar);

}  // namespace ui
