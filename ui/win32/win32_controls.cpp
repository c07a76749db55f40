/*
 * Reads and changes the native dialog controls for the view, sorting each window by its class name
 * through ClassOf before acting on it. Each setter and getter checks that kind first, so a wrong
 * or null window does nothing or answers -1, 0, false or an empty text. The extended combo box is
 * driven by its own item messages and the plain one by the combo box messages. Progress reads and
 * writes are clamped to the bar's current range.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_api.h"

namespace ui {

namespace {

bool IsClassName(const wchar_t* name, const wchar_t* wanted) {
    // Whole names are compared ordinally with case ignored (the TRUE), so "button" matches
    // "Button" but "ButtonX" does not.
    return CompareStringOrdinal(name, -1, wanted, -1, TRUE) == CSTR_EQUAL;
}

LONG ButtonType(HWND button) { return GetWindowLongW(button, GWL_STYLE) & BS_TYPEMASK; }

// Longer names than any item of the installer's lists shows.
constexpr int kListTextRoom = 1024;

std::wstring ListItemText(HWND list, int index) {
    if (ClassOf(list) == ControlClass::ExtendedList) {
        // The extended list has no length query here, so the text is read into a fixed buffer and
        // then cut at its terminator.
        std::wstring text(kListTextRoom, L'\0');
        COMBOBOXEXITEMW item{};
        item.mask = CBEIF_TEXT;
        item.iItem = index;
        item.pszText = text.data();
        item.cchTextMax = kListTextRoom;
        // A zero reply means no item at that index, and the text is then empty.
        if (SendMessageW(list, CBEM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) == 0) return {};
        text.resize(std::char_traits<wchar_t>::length(text.c_str()));
        return text;
    }
    const LRESULT length = SendMessageW(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
    if (length == CB_ERR) return {};
    // One extra place for the terminator the message writes; the resize below drops it again.
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const LRESULT copied =
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(copied == CB_ERR ? 0 : static_cast<std::size_t>(copied));
    return text;
}

// The image index -1 asks the parent for the picture each time it is drawn;
// an item without a picture names one the list does not have.
constexpr int kNoPicture = -2;

void AddExtendedItem(HWND list, int index, const ListItem& entry) {
    COMBOBOXEXITEMW item{};
    item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE;
    item.iItem = index;
    item.pszText = const_cast<wchar_t*>(entry.text.c_str());
    item.iImage = entry.image >= 0 ? entry.image : kNoPicture;
    // The selected picture is the same one, so a chosen item does not switch to another image.
    item.iSelectedImage = item.iImage;
    SendMessageW(list, CBEM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

PBRANGE ProgressRange(HWND bar) {
    PBRANGE range{};
    SendMessageW(bar, PBM_GETRANGE, TRUE, reinterpret_cast<LPARAM>(&range));
    // A reversed range is flattened to its low end so that std::clamp below is never given a high
    // bound under its low one.
    if (range.iHigh < range.iLow) range.iHigh = range.iLow;
    return range;
}

HFONT FontOf(HWND window) {
    return reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
}

}  // namespace

void RegisterControlClasses() {
    // A function-local static runs its initialiser once per process, however often this is called.
    static const bool registered = [] {
        INITCOMMONCONTROLSEX classes{};
        classes.dwSize = sizeof classes;
        classes.dwICC = ICC_STANDARD_CLASSES | ICC_USEREX_CLASSES | ICC_PROGRESS_CLASS;
        return InitCommonControlsEx(&classes) != FALSE;
    }();
    (void)registered;
}

ControlClass ClassOf(HWND control) {
    std::array<wchar_t, 64> name{};
    // A null window, or one whose class cannot be read, counts as Other, which the functions below
    // treat as not their kind.
    if (control == nullptr || GetClassNameW(control, name.data(), static_cast<int>(name.size())) == 0) {
        return ControlClass::Other;
    }
    if (IsClassName(name.data(), L"Button")) return ControlClass::Button;
    if (IsClassName(name.data(), L"Static")) return ControlClass::Static;
    if (IsClassName(name.data(), L"Edit")) return ControlClass::Edit;
    if (IsClassName(name.data(), WC_COMBOBOXEXW)) return ControlClass::ExtendedList;
    if (IsClassName(name.data(), L"ComboBox")) return ControlClass::List;
    if (IsClassName(name.data(), PROGRESS_CLASSW)) return ControlClass::ProgressBar;
    return ControlClass::Other;
}

bool IsPushButton(HWND control) {
    if (ClassOf(control) != ControlClass::Button) return false;
    const LONG type = ButtonType(control);
    return type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON;
}

bool IsCheckButton(HWND control) {
    if (ClassOf(control) != ControlClass::Button) return false;
    switch (ButtonType(control)) {
        case BS_CHECKBOX:
        case BS_AUTOCHECKBOX:
        case BS_3STATE:
        case BS_AUTO3STATE:
        case BS_RADIOBUTTON:
        case BS_AUTORADIOBUTTON: return true;
        default: return false;
    }
}

bool IsList(HWND control) {
    const ControlClass kind = ClassOf(control);
    return kind == ControlClass::ExtendedList || kind == ControlClass::List;
}

bool IsMultiLineEdit(HWND control) {
    return ClassOf(control) == ControlClass::Edit && (GetWindowLongW(control, GWL_STYLE) & ES_MULTILINE) != 0;
}

HWND DirectChildOf(HWND parent, HWND window) {
    if (parent == nullptr) return nullptr;
    while (window != nullptr && window != parent) {
        // Walks up one parent at a time: for the inner combo box of an extended list on the
        // dialog, the first step meets the ComboBoxEx32 window and the second meets the dialog,
        // returning that wrapper.
        HWND above = GetAncestor(window, GA_PARENT);
        if (above == parent) return window;
        window = above;
    }
    return nullptr;
}

// Other notification codes, such as focus changes, give nullopt, so the logic hears only of
// clicks, choices and edits.
std::optional<ControlEvent> EventOf(HWND control, unsigned code) {
    switch (ClassOf(control)) {
        case ControlClass::Button:
            if (code == BN_CLICKED) return ControlEvent::Clicked;
            break;
        case ControlClass::ExtendedList:
        case ControlClass::List:
            if (code == CBN_SELCHANGE) return ControlEvent::SelectionChanged;
            break;
        case ControlClass::Edit:
            if (code == EN_CHANGE) return ControlEvent::TextChanged;
            break;
        default: break;
    }
    return std::nullopt;
}

std::wstring WindowText(HWND window) {
    const int length = GetWindowTextLengthW(window);
    if (length <= 0) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    const int copied = GetWindowTextW(window, text.data(), length + 1);
    // The text may have shortened between the two calls; the count copied decides the size, never
    // below zero.
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

std::wstring ShownText(HWND control) {
    if (!IsList(control)) return WindowText(control);
    const int selected = SelectedListItem(control);
    // A list with nothing chosen shows an empty text, whatever its edit part may hold.
    return selected < 0 ? std::wstring() : ListItemText(control, selected);
}

int TextWidthIn(HWND control, std::wstring_view text) {
    if (control == nullptr || text.empty()) return 0;
    HFONT font = FontOf(control);
    if (font == nullptr) {
        // A control without a font of its own is measured in its parent's; with neither, the
        // context's default font is used.
        if (HWND dialog = GetAncestor(control, GA_PARENT)) font = FontOf(dialog);
    }
    HDC context = GetDC(control);
    if (context == nullptr) return 0;
    // The previous font is kept so it can be put back before the context is released.
    HGDIOBJ previous = font != nullptr ? SelectObject(context, font) : nullptr;
    SIZE size{};
    const BOOL measured = GetTextExtentPoint32W(context, text.data(), static_cast<int>(text.size()), &size);
    if (previous != nullptr) SelectObject(context, previous);
    ReleaseDC(control, context);
    return measured ? static_cast<int>(size.cx) : 0;
}

int LineRoom(HWND control) {
    RECT client{};
    if (control == nullptr || !GetClientRect(control, &client)) return 0;
    int width = client.right - client.left;
    if (ClassOf(control) == ControlClass::Edit) {
        const LRESULT margins = SendMessageW(control, EM_GETMARGINS, 0, 0);
        // EM_GETMARGINS answers the left margin in the low word and the right in the high word: a
        // 100-pixel client with margins 2 and 2 leaves 96.
        width -= LOWORD(margins) + HIWORD(margins);
    }
    return std::max(width, 0);
}

void SelectWholeText(HWND edit) {
    if (ClassOf(edit) == ControlClass::Edit) SendMessageW(edit, EM_SETSEL, 0, -1);
}

void AppendToEdit(HWND edit, const std::wstring& text) {
    if (ClassOf(edit) != ControlClass::Edit) return;
    if (!IsMultiLineEdit(edit)) {
        // A single-line field gets the joined text set whole, which its typing limit does not cut.
        SetWindowTextW(edit, (WindowText(edit) + text).c_str());
        return;
    }
    const int length = GetWindowTextLengthW(edit);
    // A log outgrows the field's default limit, which would cut it.
    const auto limit = static_cast<std::size_t>(SendMessageW(edit, EM_GETLIMITTEXT, 0, 0));
    // When held plus new text would pass the limit, 0 raises it to the largest the field allows:
    // limit 1000 with 950 held and 80 new makes 1030.
    if (static_cast<std::size_t>(length) + text.size() > limit) SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    // An empty selection at the end puts the caret there, so the replace below inserts rather than
    // overwriting what the user had selected.
    SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(length), static_cast<LPARAM>(length));
    SendMessageW(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

void ScrollEditToTop(HWND edit) {
    if (!IsMultiLineEdit(edit)) return;
    const LRESULT first = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    if (first > 0) SendMessageW(edit, EM_LINESCROLL, 0, -first);
}

void SetCheckMark(HWND button, bool checked) {
    if (IsCheckButton(button)) SendMessageW(button, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
}

bool HasCheckMark(HWND button) {
    // Only BST_CHECKED counts, so a three-state box in its middle state reads as unchecked.
    return IsCheckButton(button) && SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void SetListPictures(HWND list, HIMAGELIST pictures) {
    if (ClassOf(list) == ControlClass::ExtendedList) {
        SendMessageW(list, CBEM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(pictures));
    }
}

void FillList(HWND list, const std::vector<ListItem>& items) {
    const ControlClass kind = ClassOf(list);
    if (kind != ControlClass::ExtendedList && kind != ControlClass::List) return;
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (kind == ControlClass::ExtendedList) {
            AddExtendedItem(list, static_cast<int>(i), items[i]);
        } else {
            // A plain combo box keeps only the text; the item's image is dropped.
            SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(items[i].text.c_str()));
        }
    }
    // Clears any selection, so an index chosen before the fill cannot point at a new item.
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
}

void SelectListItem(HWND list, int index) {
    if (!IsList(list)) return;
    const LRESULT count = SendMessageW(list, CB_GETCOUNT, 0, 0);
    // With 3 items, indexes 0 to 2 select; 3 or -1 clear the selection instead.
    const bool names = index >= 0 && index < count;
    SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(names ? index : -1), 0);
}

int SelectedListItem(HWND list) {
    if (!IsList(list)) return -1;
    const LRESULT selected = SendMessageW(list, CB_GETCURSEL, 0, 0);
    return selected < 0 ? -1 : static_cast<int>(selected);
}

void SetListDroppedWidth(HWND list, int width) {
    if (IsList(list)) SendMessageW(list, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(std::max(width, 0)), 0);
}

void SetProgressRange(HWND bar, int minimum, int maximum) {
    if (ClassOf(bar) != ControlClass::ProgressBar) return;
    // A maximum below the minimum is raised to it: (10, 5) sets the range 10 to 10.
    SendMessageW(bar, PBM_SETRANGE32, static_cast<WPARAM>(minimum), static_cast<LPARAM>(std::max(minimum, maximum)));
}

void SetProgressPosition(HWND bar, int position) {
    if (ClassOf(bar) != ControlClass::ProgressBar) return;
    const PBRANGE range = ProgressRange(bar);
    // With the range 0 to 100, 150 sets 100 and -5 sets 0.
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(std::clamp(position, range.iLow, range.iHigh)), 0);
}

int ProgressPosition(HWND bar) {
    if (ClassOf(bar) != ControlClass::ProgressBar) return 0;
    const PBRANGE range = ProgressRange(bar);
    // The reply is clamped too, so the caller gets a value inside the range just read.
    return std::clamp(static_cast<int>(SendMessageW(bar, PBM_GETPOS, 0, 0)), range.iLow, range.iHigh);
}

}  // namespace ui
