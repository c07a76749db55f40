#include "ui/about_dlg.h"

#include "app/texts.h"
#include "app/version_info.h"

namespace ui {

namespace {

constexpr int kNameLine = 1019;
constexpr int kCopyrightLine = 1020;

}  // namespace

AboutBox CAboutDlg::Content() {
    AboutBox box;
    box.dialogId = kAboutDialog;
    // An empty text 3 leaves the layout's own caption.
    if (!app::Text(3).empty()) box.caption = app::FormatText(3, app::Text(0));
    const app::VersionInfo own;
    if (const std::wstring name = own.DisplayNameWithVersion(); !name.empty()) box.texts[kNameLine] = name;
    if (const std::wstring copyright = own.String(L"LegalCopyright"); !copyright.empty()) {
        box.texts[kCopyrightLine] = copyright;
    }
    // The OK button's label is set unconditionally, even when the text is empty.
    box.texts[kAboutOkButton] = app::Text(1);
    return box;
}

void CAboutDlg::DoModal() { view_.RunAboutBox(Content()); }

}  // namespace ui
