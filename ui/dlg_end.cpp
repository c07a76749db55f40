/*
 * End page: its information text is cleared when the texts load and filled on ExchangeData only
 * once an installation has finished.
 */
#include "ui/dlg_end.h"

#include "app/texts.h"
#include "ui/pages.h"

namespace ui {

namespace {

constexpr int kInformation = 1016;

}  // namespace

CDlgEnd::CDlgEnd(View& view, app::InstallState& state) : controls_(view, kEndPage), state_(state) {}

void CDlgEnd::LoadTexts() {
    controls_.SetText(kInformation, L"");
    controls_.SetText(kStatusLine, app::FormatText(107, app::Text(4)));
}

void CDlgEnd::Stretch(int dx, int dy) {
    controls_.WidenAndHeightenBy(kInformation, dx, dy);
    controls_.WidenAndMoveDownBy(kStatusLine, dx, dy);
}

bool CDlgEnd::ExchangeData(bool save) {
    // Only loading after a successful install sets the message; saving changes nothing and never
    // refuses.
    if (!save && state_.installed) controls_.SetText(kInformation, app::Text(120));
    return true;
}

}  // namespace ui
