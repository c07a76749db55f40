#include "ui/page_dialogs.h"

#include "app/identity.h"
#include "app/languages.h"
#include "app/texts.h"

namespace ui {

std::wstring ProductFolderName() { return std::wstring(app::kCompanyName) + L"\\" + app::ProductKeyName(); }

FolderChooser MakeFolderChooser(View& view, app::MessageBoxes& boxes) {
    return FolderChooser(
        [&view](const FolderBrowseRequest& request, FolderBrowseEvents& events) {
            return view.BrowseForFolder(request, events);
        },
        boxes, ChooserOwner{true, app::CurrentLanguage().rightToLeft});
}

void ShowWarning(app::MessageBoxes& boxes, const std::wstring& text) {
    app::MessageBoxRequest request;
    request.text = text;
    request.caption = app::CurrentApplicationTitle();
    request.icon = app::MessageIcon::Warning;
    request.owner = app::MessageOwner::MainWindow;
    boxes.ShowMessageBox(request);
}

bool RefuseOverlongFolder(View& view, app::MessageBoxes& boxes, ControlRef field) {
    if (view.ControlText(field).size() <= static_cast<std::size_t>(kFolderFieldLimit)) return false;
    ShowWarning(boxes, L"Enter no more than " + std::to_wstring(kFolderFieldLimit) + L" characters.");
    view.FocusWithTextSelected(field);
    return true;
}

}  // namespace ui
