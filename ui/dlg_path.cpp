/*
 * Folder page: shows the state's install folder in an edit field. On save it checks the text for
 * length, then usability, then safety, and only then stores it. A failed check leaves a warning
 * and selects the text, and the user stays on the page. The browse button runs the folder chooser
 * and writes the result back into the field. Create locks the field and disables the label and
 * button for any install kind other than Fresh.
 */
#include "ui/dlg_path.h"

#include "app/error_text.h"
#include "app/identity.h"
#include "app/installation_folder.h"
#include "app/texts.h"
#include "app/usable_folder.h"
#include "platform/error.h"
#include "ui/page_dialogs.h"
#include "ui/pages.h"

namespace ui {

namespace {

constexpr int kFolderGroup = 1008;
constexpr int kFolderLabel = 1009;
constexpr int kFolderField = 1007;
constexpr int kBrowseButton = 1006;
// "The folder '%1' can be changed by users without Administrator Rights..."
constexpr unsigned kUnsafeFolderText = 132;

std::wstring ChooserTitle() { return app::FormatText(111, std::wstring(app::kProductName)); }

}  // namespace

CDlgPath::CDlgPath(View& view, app::MessageBoxes& boxes, app::InstallState& state)
    : controls_(view, kFolderPage), boxes_(boxes), state_(state) {}

// An earlier installation keeps its folder: an update goes where it is.
void CDlgPath::Create() {
    // A fresh install keeps every control editable.
    if (state_.installKind == app::Fresh) return;
    View& view = controls_.view();
    view.EnableControl(controls_(kFolderLabel), false);
    view.EnableControl(controls_(kBrowseButton), false);
    view.SetReadOnly(controls_(kFolderField), true);
}

void CDlgPath::LoadTexts() {
    controls_.SetText(kFolderGroup, app::Text(10));
    controls_.SetText(kFolderLabel, ChooserTitle());
    controls_.SetText(kBrowseButton, app::Text(8));
    controls_.SetText(kStatusLine, app::FormatText(106, app::Text(6)));
}

void CDlgPath::Stretch(int dx, int dy) {
    for (const int id : {kFolderGroup, kFolderLabel, kFolderField}) controls_.WidenBy(id, dx);
    controls_.MoveRightBy(kBrowseButton, dx);
    controls_.WidenAndMoveDownBy(kStatusLine, dx, dy);
}

bool CDlgPath::ExchangeData(bool save) {
    View& view = controls_.view();
    if (!save) {
        // The limit is set before the text is loaded, so typing cannot go past kFolderFieldLimit.
        view.SetTextLimit(controls_(kFolderField), kFolderFieldLimit);
        controls_.SetText(kFolderField, state_.installFolder);
        return true;
    }
    // A true result refuses the page; the later checks see only text that passed this one.
    if (RefuseOverlongFolder(view, boxes_, controls_(kFolderField))) return false;
    const std::wstring folder = controls_.Text(kFolderField);
    // A failing check warns, selects the field's text and returns false with installFolder
    // unchanged.
    if (!app::IsUsableInstallFolder(folder)) {
        ShowWarning(boxes_, app::ErrorText(platform::ERROR_BAD_PATHNAME));
        view.FocusWithTextSelected(controls_(kFolderField));
        return false;
    }
    if (!app::IsSafeInstallFolder(folder)) {
        ShowWarning(boxes_, app::FormatText(kUnsafeFolderText, folder));
        view.FocusWithTextSelected(controls_(kFolderField));
        return false;
    }
    // The state changes only after all three checks pass.
    state_.installFolder = folder;
    return true;
}

void CDlgPath::OnControlEvent(int controlId, ControlEvent event) {
    if (controlId == kBrowseButton && event == ControlEvent::Clicked) Browse();
}

// The chooser starts from what is typed now; a refused text leaves the
// folder as it was.
void CDlgPath::Browse() {
    // Saves first so the chooser starts from the typed text when it passes the checks; the result
    // is ignored.
    ExchangeData(true);
    FolderChooser chooser = MakeFolderChooser(controls_.view(), boxes_);
    const std::wstring chosen = chooser.Run(ChooserTitle(), state_.installFolder, ProductFolderName());
    // An empty result leaves both the state and the field as they were.
    if (chosen.empty()) return;
    state_.installFolder = chosen;
    // Reloads the field, and its text limit, from the chosen folder.
    ExchangeData(false);
}

}  // namespace ui
