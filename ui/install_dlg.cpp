/*
 * Drives the wizard frame. Initialize creates every page, fits all pages into one common area,
 * loads the texts and shows the start page, then RunFrame hands commands back to this class.
 * ShowPage is the only way to move between pages. It lets the page being left save its data,
 * passes over the folder and shortcut pages outside custom mode, and recomputes button labels and
 * states from currentPage_ and state_.installed. On the install page, Next runs the installer
 * instead of moving on, and the result decides the later labels, the Back button and the exit
 * code.
 */
#include "ui/install_dlg.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "app/languages.h"
#include "app/message_boxes.h"
#include "app/texts.h"

namespace ui {

namespace {

// These are identifiers of texts looked up through app::Text and app::FormatText.
constexpr unsigned kInstallerText = 0;
constexpr unsigned kCancelText = 2;
constexpr unsigned kAboutText = 3;
constexpr unsigned kExitText = 4;
constexpr unsigned kBackText = 5;
constexpr unsigned kNextText = 6;
constexpr unsigned kInstallText = 7;
constexpr unsigned kConfirmExitText = 110;

// Without an id, the reference means the frame window as a whole.
constexpr ControlRef Frame(int id = kWholeWindow) { return {kFrameWindow, id}; }

int Width(const Rect& rect) { return rect.right - rect.left; }
int Height(const Rect& rect) { return rect.bottom - rect.top; }

Rect Union(const Rect& a, const Rect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

Rect Moved(const Rect& rect, int dx, int dy) {
    return {rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy};
}

}  // namespace

CInstallDlg::CInstallDlg(View& view, app::MessageBoxes& boxes, app::InstallState& state, WizardPages pages,
                         Installer& installer, std::function<void()> showAbout)
    : view_(view),
      boxes_(boxes),
      state_(state),
      pages_(std::move(pages)),
      installer_(installer),
      showAbout_(std::move(showAbout)) {}

int CInstallDlg::Run() {
    Initialize();
    return view_.RunFrame(*this);
}

void CInstallDlg::Initialize() {
    view_.SetCaption(app::CurrentApplicationTitle());
    AddAboutEntry();
    view_.SetLargeIcon(kApplicationIcon);
    // FitPages reads the rectangles of the created page windows, so every page must exist before
    // it runs. ReloadTexts then loads texts into all pages before the first one is shown.
    for (int page = 0; page < kPageCount; ++page) {
        view_.CreatePage(page, PageDialog(page));
        pages_[page]->Create();
    }
    FitPages();
    ReloadTexts();
    ShowPage(kStartPage);
    // This must come after ShowPage, because UpdateButtonStates enables Next on every page before
    // the end page and would undo it.
    if (state_.installKind == app::NewerInstalled) view_.EnableControl(Frame(kNextCommand), false);
}

// "&About 'Installer'..." reads left to right; a right-to-left language
// puts the dots first and has no access key.
std::wstring CInstallDlg::AboutEntryText() const {
    const std::wstring about = app::FormatText(kAboutText, app::Text(kInstallerText));
    // An empty text means no entry. AddAboutEntry then adds neither the separator nor the entry.
    if (about.empty()) return about;
    return app::CurrentLanguage().rightToLeft ? L"..." + about : L"&" + about + L"...";
}

void CInstallDlg::AddAboutEntry() {
    if (!view_.HasSystemMenu()) return;
    if (const std::wstring about = AboutEntryText(); !about.empty()) {
        view_.AppendSystemMenuSeparator();
        view_.SetSystemMenuEntry(kAboutCommand, about);
    }
    view_.DeleteSystemMenuEntry(kMaximizeCommand);
    view_.DeleteSystemMenuEntry(kSizeCommand);
}

// The page area lies right of the banner and above the separator. Pages
// larger than it make the frame grow by the difference, and every page gets
// the size of the largest one.
void CInstallDlg::FitPages() {
    const std::optional<Rect> client = view_.ControlRect(Frame());
    const std::optional<Rect> banner = view_.ControlRect(Frame(kBannerBackground));
    const std::optional<Rect> separator = view_.ControlRect(Frame(kSeparatorLine));
    if (!client || !banner || !separator) return;
    const Rect area{banner->right, client->top, client->right, separator->top};

    Rect all = area;
    std::array<std::optional<Rect>, kPageCount> placed;
    for (int page = 0; page < kPageCount; ++page) {
        const std::optional<Rect> rect = view_.ControlRect({page, kWholeWindow});
        if (!rect) continue;
        // Each page keeps its own size but is moved to the area's top-left corner.
        placed[page] = Moved(*rect, area.left - rect->left, area.top - rect->top);
        view_.MoveControl({page, kWholeWindow}, *placed[page]);
        all = Union(all, *placed[page]);
    }
    // For example, with an area of 300x200 and a largest page of 340x210, dx=40 and dy=10. The
    // frame grows by that much, the separator and buttons shift down by 10, and the separator also
    // widens by 40.
    const int dx = Width(all) - Width(area);
    const int dy = Height(all) - Height(area);
    view_.MoveControl(Frame(), {client->left, client->top, client->right + dx, client->bottom + dy});

    for (int page = 0; page < kPageCount; ++page) {
        if (!placed[page]) continue;
        view_.MoveControl({page, kWholeWindow}, all);
        // Each page is told how much it grew compared with its own original size, not compared
        // with the area.
        pages_[page]->Stretch(Width(all) - Width(*placed[page]), Height(all) - Height(*placed[page]));
    }

    view_.MoveControl(Frame(kBannerBackground), {banner->left, banner->top, banner->right, banner->bottom + dy});
    view_.MoveControl(Frame(kSeparatorLine),
                      {separator->left, separator->top + dy, separator->right + dx, separator->bottom + dy});
    for (const int button : {kBackCommand, kNextCommand, kExitCommand}) {
        if (const std::optional<Rect> rect = view_.ControlRect(Frame(button))) {
            view_.MoveControl(Frame(button), Moved(*rect, dx, dy));
        }
    }
}

void CInstallDlg::ReloadTexts() {
    view_.SetCaption(app::CurrentApplicationTitle());
    if (view_.HasSystemMenu()) view_.SetSystemMenuEntry(kAboutCommand, AboutEntryText());
    UpdateButtonLabels();
    for (const auto& page : pages_) page->LoadTexts();
}

void CInstallDlg::UpdateButtonLabels() {
    // The Next button reads "Install" only on the install page before a successful installation.
    const bool install = currentPage_ == kInstallPage && !state_.installed;
    view_.SetControlText(Frame(kNextCommand), install ? app::Text(kInstallText) : app::Text(kNextText) + L"  >");
    view_.SetControlText(Frame(kBackCommand), L"<  " + app::Text(kBackText));
    view_.SetControlText(Frame(kExitCommand), app::Text(state_.installed ? kExitText : kCancelText));
}

void CInstallDlg::UpdateButtonStates() {
    // Before installation, Back works on every page after the start page. After installation, it
    // works only beyond the install page, so the steps before installing cannot be reopened.
    const bool back = (currentPage_ > kStartPage && !state_.installed) || currentPage_ > kInstallPage;
    const bool next = currentPage_ < kEndPage;
    view_.EnableControl(Frame(kBackCommand), back);
    view_.EnableControl(Frame(kNextCommand), next);
    view_.SetDefaultButton(next ? kNextCommand : kExitCommand);
}

void CInstallDlg::ShowPage(int target) {
    if (currentPage_ != -1) {
        // If the page being left rejects its data, the switch is abandoned and that page stays
        // visible.
        if (!pages_[currentPage_]->ExchangeData(true)) return;
        view_.ShowPage(currentPage_, false);
    }
    // Quick installation passes the folder and shortcut pages by, in
    // whichever direction the user goes.
    const int step = target > currentPage_ ? 1 : -1;
    // Skipping follows the direction of travel, so both Next and Back jump over both pages. The
    // first call comes from currentPage_ -1, so step is +1.
    if (!state_.customMode && target != currentPage_) {
        while (target == kFolderPage || target == kShortcutPage) target += step;
    }
    // The page being entered gets ExchangeData(false) only on an actual change. Re-showing the
    // same page after installation only refreshes the buttons.
    if (target != currentPage_) pages_[target]->ExchangeData(false);
    currentPage_ = target;
    view_.ShowPage(currentPage_, true);
    UpdateButtonLabels();
    UpdateButtonStates();
}

void CInstallDlg::OnNext() {
    if (currentPage_ != kInstallPage || state_.installed) {
        ShowPage(currentPage_ + 1);
        return;
    }
    // While DoInstall runs, all three buttons are disabled, so OnCommand ignores them, and an Exit
    // request beeps.
    for (const int button : {kBackCommand, kNextCommand, kExitCommand}) view_.EnableControl(Frame(button), false);
    state_.installed = installer_.DoInstall();
    // Re-showing the install page switches the labels, for example Cancel to Exit after success.
    // UpdateButtonStates never touches Exit, so Exit has to be re-enabled explicitly.
    ShowPage(kInstallPage);
    view_.EnableControl(Frame(kExitCommand), true);
}

void CInstallDlg::OnBack() { ShowPage(currentPage_ - 1); }

// Leaving an unfinished installation is asked, except where nothing was
// offered: a newer version installed, or the same version on the first page.
bool CInstallDlg::ConfirmExit() const {
    if (state_.installed || state_.installKind == app::NewerInstalled) return true;
    if (state_.installKind == app::SameVersion && currentPage_ == kStartPage) return true;
    app::MessageBoxRequest question;
    question.text = app::Text(kConfirmExitText);
    question.caption = app::CurrentApplicationTitle();
    question.icon = app::MessageIcon::Question;
    question.buttons = app::MessageButtons::YesNo;
    question.defaultButton = 1;  // No
    question.owner = app::MessageOwner::MainWindow;
    return boxes_.ShowMessageBox(question) == app::MessageResult::Yes;
}

void CInstallDlg::OnExit() {
    if (!ConfirmExit()) return;
    // The frame returns Ok after a successful installation and Cancel otherwise.
    view_.EndFrame(static_cast<int>(state_.installed ? app::MessageResult::Ok : app::MessageResult::Cancel));
}

// A button acts only while it is enabled: Enter on a disabled Next does
// nothing, and a close request while the installation runs is refused with
// the warning sound.
void CInstallDlg::OnCommand(int command) {
    if (!view_.IsControlEnabled(Frame(command))) {
        if (command == kExitCommand) view_.Beep();
        return;
    }
    switch (command) {
        case kNextCommand: OnNext(); break;
        case kBackCommand: OnBack(); break;
        case kExitCommand: OnExit(); break;
        default: break;
    }
}

void CInstallDlg::OnSystemCommand(int command) {
    // The command is compared with its low four bits cleared, so any value in the About entry's
    // block of 16 opens the box.
    if ((command & ~0xF) == kAboutCommand && showAbout_) showAbout_();
}

// Minimise is offered only while the window is not minimised, Restore only
// while it is.
void CInstallDlg::OnSystemMenuOpening(bool minimized) {
    view_.EnableSystemMenuEntry(kMinimizeCommand, !minimized);
    view_.EnableSystemMenuEntry(kRestoreCommand, minimized);
}

void CInstallDlg::OnControlEvent(ControlRef control, ControlEvent event) {
    // Events from the frame window, or from any window number outside the page range, are dropped.
    // A page's window number is its index in pages_.
    if (control.window >= 0 && control.window < kPageCount) pages_[control.window]->OnControlEvent(control.id, event);
}

}  // namespace ui
