/*
 * Mode page: two option buttons in a group choose quick or custom installation, loaded from and
 * saved to the shared install state's customMode.
 */
#include "ui/dlg_mode.h"

#include "app/texts.h"
#include "ui/pages.h"

namespace ui {

namespace {

constexpr int kModeGroup = 1021;
constexpr int kQuickOption = 1018;
constexpr int kCustomOption = 1019;

}  // namespace

CDlgMode::CDlgMode(View& view, app::InstallState& state) : controls_(view, kModePage), state_(state) {}

void CDlgMode::LoadTexts() {
    controls_.SetText(kModeGroup, app::Text(15));
    controls_.SetText(kQuickOption, app::Text(16));
    controls_.SetText(kCustomOption, app::Text(17));
    controls_.SetText(kStatusLine, app::FormatText(106, app::Text(6)));
}

void CDlgMode::Stretch(int dx, int dy) {
    // The group and buttons only widen; the status line also moves down by the frame's extra
    // height.
    for (const int id : {kModeGroup, kQuickOption, kCustomOption}) controls_.WidenBy(id, dx);
    controls_.WidenAndMoveDownBy(kStatusLine, dx, dy);
}

// No selection counts as quick.
bool CDlgMode::ExchangeData(bool save) {
    View& view = controls_.view();
    if (save) {
        state_.customMode = view.IsChecked(controls_(kCustomOption));
        return true;
    }
    // Loading always checks exactly one of the two buttons, taken from customMode.
    view.SetChecked(controls_(kQuickOption), !state_.customMode);
    view.SetChecked(controls_(kCustomOption), state_.customMode);
    return true;
}

}  // namespace ui
