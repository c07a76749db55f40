#include <array>
#include <optional>
#include <string>
#include <utility>

#include "ui/win32/win32_controls.h"
#include "ui/win32/win32_folder_dialog.h"
#include "ui/win32/win32_api.h"

namespace ui {

namespace {

// An item identifier list the shell allocated for us.
class OwnedIdList {
public:
    OwnedIdList() = default;
    explicit OwnedIdList(PIDLIST_ABSOLUTE list) : list_(list) {}
    ~OwnedIdList() {
        if (list_ != nullptr) CoTaskMemFree(list_);
    }
    OwnedIdList(const OwnedIdList&) = delete;
    OwnedIdList& operator=(const OwnedIdList&) = delete;

    PIDLIST_ABSOLUTE get() const { return list_; }
    PIDLIST_ABSOLUTE* receive() { return &list_; }

private:
    PIDLIST_ABSOLUTE list_ = nullptr;
};

// The folder's path; nullopt for an item without one.
std::optional<std::wstring> PathOf(PCIDLIST_ABSOLUTE item) {
    std::array<wchar_t, MAX_PATH> path{};
    if (item == nullptr || !SHGetPathFromIDListW(item, path.data())) return std::nullopt;
    return std::wstring(path.data());
}

// The top of the tree; none (the whole computer) when the folder cannot be
// named to the shell.
void ParseRoot(const FolderBrowseRequest& request, OwnedIdList& root) {
    if (request.root) SHParseDisplayName(request.root->c_str(), nullptr, root.receive(), 0, nullptr);
}

BOOL CALLBACK FindEdit(HWND window, LPARAM found) {
    if (ClassOf(window) != ControlClass::Edit) return TRUE;
    *reinterpret_cast<HWND*>(found) = window;
    return FALSE;
}

// The id the dialog gives its edit box.
constexpr int kEditBoxId = 0x3744;

// The dialog's edit box (the system offers no message to set its text): the
// control with its id, else the first window of the edit class in it.
HWND EditBoxOf(HWND dialog) {
    HWND edit = GetDlgItem(dialog, kEditBoxId);
    if (ClassOf(edit) == ControlClass::Edit) return edit;
    edit = nullptr;
    EnumChildWindows(dialog, &FindEdit, reinterpret_cast<LPARAM>(&edit));
    return edit;
}

class BrowseDialog final : public FolderBrowseDialog {
public:
    BrowseDialog(FolderBrowseEvents& events, std::optional<std::wstring> root)
        : events_(events), root_(std::move(root)) {}

    void SelectFolder(const std::wstring& folder) override {
        if (window_ == nullptr) return;
        // The tree opens with its top selected. Wine, asked to select that
        // top, selects its first sub-folder instead, which would propose a
        // folder the user never chose.
        if (root_ && lstrcmpiW(folder.c_str(), root_->c_str()) == 0) return;
        SendMessageW(window_, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
        SendMessageW(window_, BFFM_SETEXPANDED, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
    }

    void SetEditText(const std::wstring& text) override {
        HWND edit = window_ != nullptr ? EditBoxOf(window_) : nullptr;
        if (edit == nullptr) return;
        SetWindowTextW(edit, text.c_str());
        SelectWholeText(edit);
    }

    void EnableOk(bool enabled) override {
        if (window_ != nullptr) SendMessageW(window_, BFFM_ENABLEOK, 0, enabled ? TRUE : FALSE);
    }

    static int CALLBACK Callback(HWND window, UINT message, LPARAM lParam, LPARAM data) {
        return reinterpret_cast<BrowseDialog*>(data)->OnMessage(window, message, lParam);
    }

    // Typed text the logic accepted closes the dialog; the system may then
    // return no folder, and the last selection stands for the accepted text.
    FolderBrowseResult ResultOf(PCIDLIST_ABSOLUTE chosen) const {
        if (chosen != nullptr) return PathOf(chosen).value_or(std::wstring());
        if (textAccepted_) return selection_;
        return std::nullopt;
    }

private:
    int OnMessage(HWND window, UINT message, LPARAM lParam) {
        // The tree may report its first selection before the dialog is ready.
        window_ = window;
        switch (message) {
            case BFFM_INITIALIZED: events_.OnOpened(*this); return 0;
            case BFFM_SELCHANGED: OnSelectionChanged(reinterpret_cast<PCIDLIST_ABSOLUTE>(lParam)); return 0;
            case BFFM_VALIDATEFAILEDW: return OnUnresolvedText(reinterpret_cast<const wchar_t*>(lParam));
            default: return 0;
        }
    }

    void OnSelectionChanged(PCIDLIST_ABSOLUTE item) {
        const std::optional<std::wstring> folder = PathOf(item);
        selection_ = folder.value_or(std::wstring());
        events_.OnSelectionChanged(*this, selection_, folder.has_value());
    }

    // 0 closes the dialog, anything else keeps it open for correction.
    int OnUnresolvedText(const wchar_t* text) {
        if (!events_.OnUnresolvedText(*this, text != nullptr ? text : L"")) return 1;
        textAccepted_ = true;
        return 0;
    }

    FolderBrowseEvents& events_;
    const std::optional<std::wstring> root_;
    HWND window_ = nullptr;
    std::wstring selection_;
    bool textAccepted_ = false;
};

}  // namespace

FolderBrowseResult RunFolderDialog(HWND owner, const FolderBrowseRequest& request, FolderBrowseEvents& events) {
    OwnedIdList root;
    ParseRoot(request, root);
    BrowseDialog dialog(events, root.get() != nullptr ? request.root : std::nullopt);
    std::array<wchar_t, MAX_PATH> displayName{};

    BROWSEINFOW info{};
    info.hwndOwner = owner;
    info.pidlRoot = root.get();
    info.pszDisplayName = displayName.data();
    info.lpszTitle = request.title.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    if (request.editBox) info.ulFlags |= BIF_EDITBOX | BIF_VALIDATE;
    info.lpfn = &BrowseDialog::Callback;
    info.lParam = reinterpret_cast<LPARAM>(&dialog);

    const OwnedIdList chosen(SHBrowseForFolderW(&info));
    return dialog.ResultOf(chosen.get());
}

}  // namespace ui
