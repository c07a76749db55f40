/*
 * Install page. Before installing, it writes a summary of the state's choices into the log. During
 * the run the engine drives the page through the InstallPage calls, and each call is forwarded to
 * the view for the log, the status line or the progress bar. DoInstall passes the page itself to
 * the installation, so the engine reports back through this object.
 */
#include "ui/dlg_install.h"

#include <algorithm>
#include <array>

#include "app/identity.h"
#include "app/texts.h"
#include "engine/shown_path.h"
#include "platform/path.h"
#include "ui/pages.h"

namespace ui {

namespace {

constexpr int kLog = 1015;
constexpr int kProgressBar = 1014;

}  // namespace

CDlgInstall::CDlgInstall(View& view, app::InstallState& state, engine::Installation& installation)
    : controls_(view, kInstallPage), state_(state), installation_(installation) {}

void CDlgInstall::Create() {
    controls_.view().SetProgressRange(controls_(kProgressBar), 0, 100);
    controls_.view().ShowControl(controls_(kProgressBar), false);
}

void CDlgInstall::LoadTexts() { SetStatus(app::FormatText(108, app::Text(7))); }

void CDlgInstall::Stretch(int dx, int dy) {
    controls_.WidenAndHeightenBy(kLog, dx, dy);
    controls_.WidenAndMoveDownBy(kProgressBar, dx, dy);
    controls_.WidenAndMoveDownBy(kStatusLine, dx, dy);
}

// Once the installation is complete, the log stays as it is, to be read
// again from the end page.
bool CDlgInstall::ExchangeData(bool save) {
    if (!save && !state_.installed) WriteSummary();
    return true;
}

void CDlgInstall::WriteSummary() {
    // Clears the log first so that repeated visits before installing do not stack up summaries.
    controls_.SetText(kLog, L"");
    AppendLog(app::FormatText(100, std::wstring(app::kProductDisplayNameWithVersion)) + L"\r\n");
    // Passed as a heading, this text is centred in a dashed line.
    AppendLog(app::Text(122), true);
    AppendLog(app::FormatText(123, engine::ShownPath(state_.installFolder)) + L"\r\n");
    // Shortcut lines appear only for the choices made; every path is shown through ShownPath.
    if (state_.menuShortcut) AppendLog(app::FormatText(124, engine::ShownPath(state_.shortcutFolder)) + L"\r\n");
    if (state_.desktopShortcut) AppendLog(app::Text(125) + L"\r\n");
    controls_.view().ScrollToTop(controls_(kLog));
}

bool CDlgInstall::DoInstall() { return installation_.DoInstall(*this); }

void CDlgInstall::SetStatus(const std::wstring& text) { controls_.SetText(kStatusLine, text); }

void CDlgInstall::SetStatusPath(const std::wstring& text) {
    controls_.view().SetPathText(controls_(kStatusLine), text);
}

void CDlgInstall::AppendLog(const std::wstring& text, bool heading) {
    // Plain text goes in as given; a heading or an empty text becomes a dashed line, so
    // AppendLog(L"") draws a full-width rule.
    const std::wstring line = !text.empty() && !heading ? text : DashedLine(text);
    controls_.view().AppendText(controls_(kLog), line);
}

// A line of dashes as wide as the log, with the text in its middle; an odd
// dash goes to the right, and a text too wide for the log has none.
std::wstring CDlgInstall::DashedLine(const std::wstring& text) const {
    const View& view = controls_.view();
    // Two pixels are kept back from the log's client width.
    int room = view.ClientWidth(controls_(kLog)) - 2;
    std::wstring middle;
    if (!text.empty()) {
        middle = L" " + text + L" ";
        room -= view.TextWidth(controls_(kLog), middle);
    }
    const int dash = view.TextWidth(controls_(kLog), L"-");
    // Example: client width 202 leaves room 200; a middle 80 wide leaves 120, and dashes 6 wide
    // give 20 dashes. A zero dash width or no room left gives none.
    const int count = dash > 0 && room > 0 ? room / dash : 0;
    if (middle.empty()) return std::wstring(static_cast<std::size_t>(count), L'-') + L"\r\n";
    // With 21 dashes, 10 go left and 11 go right.
    return std::wstring(static_cast<std::size_t>(count / 2), L'-') + middle +
           std::wstring(static_cast<std::size_t>((count + 1) / 2), L'-') + L"\r\n";
}

void CDlgInstall::SetProgress(int percent) {
    // The bar, hidden by Create, is shown on every progress report, so it first appears with the
    // first one.
    controls_.view().ShowControl(controls_(kProgressBar), true);
    controls_.view().SetProgress(controls_(kProgressBar), percent);
}

void CDlgInstall::PumpMessages() { controls_.view().PumpMessages(); }

void CDlgInstall::SetWaitCursor(bool waiting) { controls_.view().SetWaitCursor(waiting); }

}  // namespace ui
