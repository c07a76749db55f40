/*
 * Start page: builds the language list from a fixed table of languages and flag icons. It writes
 * the welcome text and status line that match the kind of installation found, and it passes a new
 * choice to app::SelectLanguage. A short-lived LanguageHost connects that selection to the message
 * boxes, the install state and the callback that reloads the frame's texts.
 */
#include "ui/dlg_start.h"

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "app/identity.h"
#include "app/languages.h"
#include "app/select_language.h"
#include "app/texts.h"
#include "ui/pages.h"

namespace ui {

namespace {

constexpr int kLanguageLabel = 1022;
constexpr int kLanguageList = 1023;
constexpr int kCopyrightLine = 1020;
constexpr int kInformation = 1016;

// The languages offered, in list order, with their flag icons.
struct OfferedLanguage {
    // The language number passed to LanguageName and SelectLanguage.
    int language;
    // The icon id given to the list's image set.
    int flagIcon;
};
// The order here is the list order, so a list position indexes this table directly.
constexpr std::array<OfferedLanguage, 17> kOffered{{
    {0, 144}, {1, 145}, {2, 141}, {3, 143}, {11, 146}, {4, 148}, {5, 147}, {15, 156}, {14, 155},
    {7, 149}, {9, 151}, {12, 153}, {10, 152}, {16, 157}, {17, 158}, {19, 161}, {20, 162},
}};

// The opened list is as wide as its widest name, and a flag and margins more.
constexpr int kDroppedListMargin = 30;

// Where the list's choice meets the installer: the product language, the
// message about an untranslated installer, and the frame's texts.
class LanguageHost : public app::LanguageSelectionHost {
public:
    // Borrows everything it holds; each host lives only for one SelectLanguage call.
    LanguageHost(app::MessageBoxes& boxes, app::InstallState& state, const std::function<void()>& reload)
        : boxes_(boxes), state_(state), reload_(reload) {}

    void ShowInformation(const std::wstring& text, const std::wstring& caption) override {
        app::MessageBoxRequest request;
        request.text = text;
        request.caption = caption;
        request.icon = app::MessageIcon::Information;
        request.owner = app::MessageOwner::MainWindow;
        boxes_.ShowMessageBox(request);
    }
    void SetProductLanguage(int language) override { state_.productLanguage = language; }
    // An empty callback skips the reload.
    void ReloadTexts() override {
        if (reload_) reload_();
    }

private:
    app::MessageBoxes& boxes_;
    app::InstallState& state_;
    // Refers to the page's own callback member, which outlives the host made in
    // OnLanguageSelected.
    const std::function<void()>& reload_;
};

}  // namespace

CDlgStart::CDlgStart(View& view, app::MessageBoxes& boxes, app::InstallState& state,
                     std::function<void()> reloadTexts)
    : controls_(view, kStartPage), boxes_(boxes), state_(state), reloadTexts_(std::move(reloadTexts)) {}

void CDlgStart::Create() {
    View& view = controls_.view();
    std::vector<int> flags;
    std::vector<ListItem> items;
    // Stays -1 when the current language is not in the table, so SelectItem receives -1.
    int selected = -1;
    int widest = -1;
    for (const OfferedLanguage& offered : kOffered) {
        // Each entry's image index is its flag's position in flags, which here equals its row.
        const int image = static_cast<int>(flags.size());
        flags.push_back(offered.flagIcon);
        items.push_back({app::LanguageName(offered.language), image});
        if (offered.language == app::CurrentLanguage().language) selected = static_cast<int>(items.size()) - 1;
        // Names are measured in the list's own font to size the dropped list.
        widest = std::max(widest, view.TextWidth(controls_(kLanguageList), items.back().text));
    }
    view.SetListImages(controls_(kLanguageList), flags);
    view.SetListItems(controls_(kLanguageList), items);
    // Example: a widest name of 90 pixels opens a list 120 pixels wide; an empty table gives 0.
    view.SetDroppedWidth(controls_(kLanguageList), items.empty() ? 0 : widest + kDroppedListMargin);
    view.SelectItem(controls_(kLanguageList), selected);
}

void CDlgStart::LoadTexts() {
    const std::wstring product(app::kProductDisplayNameWithVersion);
    const std::wstring next = app::Text(6);
    const std::wstring cancel = app::Text(2);
    std::wstring information;
    std::wstring status;
    // Each kind picks a welcome text and a status line. Same-version and newer installs add a
    // second line, and the newer case formats its status with only the cancel text.
    switch (state_.installKind) {
        case app::Update:
            information = app::FormatText(101, state_.installedVersionName, product);
            status = app::FormatText(106, next);
            break;
        case app::SameVersion:
            information = app::FormatText(102, product) + L"\r\n" + app::Text(104);
            status = app::FormatText(105, next, cancel);
            break;
        case app::NewerInstalled:
            information = app::FormatText(100, product) + L"\r\n" + app::FormatText(103, state_.installedVersionName);
            status = app::FormatText(107, cancel);
            break;
        // Fresh installs and any other kind get the plain welcome with Next.
        default:
            information = app::FormatText(100, product);
            status = app::FormatText(106, next);
            break;
    }
    controls_.SetText(kInformation, information);
    controls_.SetText(kStatusLine, status);
    controls_.SetText(kCopyrightLine, app::FormatText(109, product));
    controls_.SetText(kLanguageLabel, app::Text(14));
}

void CDlgStart::Stretch(int dx, int dy) {
    controls_.WidenBy(kLanguageList, dx);
    controls_.WidenBy(kCopyrightLine, dx);
    controls_.WidenAndHeightenBy(kInformation, dx, dy);
    controls_.WidenAndMoveDownBy(kStatusLine, dx, dy);
}

void CDlgStart::OnControlEvent(int controlId, ControlEvent event) {
    if (controlId == kLanguageList && event == ControlEvent::SelectionChanged) OnLanguageSelected();
}

// The list keeps the user's choice even when the installer carries on in
// English; its names and flags are not rebuilt.
void CDlgStart::OnLanguageSelected() {
    const int position = controls_.view().SelectedItem(controls_(kLanguageList));
    // Ignores no selection (-1) and any position beyond the table.
    if (position < 0 || position >= static_cast<int>(kOffered.size())) return;
    LanguageHost host(boxes_, state_, reloadTexts_);
    // The list position maps back to a language through kOffered.
    app::SelectLanguage(kOffered[static_cast<std::size_t>(position)].language, host);
}

}  // namespace ui
