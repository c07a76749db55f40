/*
 * Shows the About box from its dialog resource, with the logic's caption and texts put over the
 * layout's. DialogBoxParamW hands the box to AboutProc as the WM_INITDIALOG lParam. When the id is
 * out of range or the dialog cannot be made, the texts go to a plain message box instead.
 */
#include "ui/about_dlg.h"

#include <string>

#include "ui/win32/win32_about_box.h"
#include "ui/win32/win32_api.h"

namespace ui {

namespace {

void FillBox(HWND dialog, const AboutBox& box) {
    // An empty caption leaves the layout's own.
    if (!box.caption.empty()) SetWindowTextW(dialog, box.caption.c_str());
    for (const auto& [id, text] : box.texts) SetDlgItemTextW(dialog, id, text.c_str());
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            FillBox(dialog, *reinterpret_cast<const AboutBox*>(lParam));
            // The system gives the focus to OK, the box's one stop.
            return TRUE;
        case WM_COMMAND:
            // Escape arrives as IDCANCEL and ends the box the same way OK does.
            if (LOWORD(wParam) == kAboutOkButton || LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        case WM_CLOSE:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        default: return FALSE;
    }
}

// Without its layout: the texts, one a line, in a plain box.
void ShowTexts(HWND owner, const AboutBox& box) {
    std::wstring lines;
    for (const auto& [id, text] : box.texts) {
        // The OK button's text is left out, since the message box brings its own OK button.
        if (id == kAboutOkButton) continue;
        if (!lines.empty()) lines += L"\r\n";
        lines += text;
    }
    MessageBoxW(owner, lines.c_str(), box.caption.empty() ? nullptr : box.caption.c_str(), MB_OK);
}

}  // namespace

void RunAboutDialog(HWND owner, const AboutBox& box) {
    // MAKEINTRESOURCEW carries only a 16-bit id, so an id outside 1 to 65535 counts as no layout.
    const bool hasLayout = box.dialogId > 0 && box.dialogId <= 0xFFFF;
    const INT_PTR result =
        hasLayout ? DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(box.dialogId), owner, AboutProc,
                                    reinterpret_cast<LPARAM>(&box))
                  : -1;
    // DialogBoxParamW answers -1 only when it fails; a box closed by OK or cancel answers that
    // button's id.
    if (result == -1) ShowTexts(owner, box);
}

}  // namespace ui
