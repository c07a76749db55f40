#include "ui/folder_chooser.h"

#include <utility>
#include <vector>

#include "app/error_text.h"
#include "platform/com.h"
#include "platform/error.h"
#include "platform/locale.h"
#include "platform/path.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace ui {

namespace {

using platform::DWORD;
using platform::MAX_PATH;

bool Fits(std::wstring_view path) { return path.size() < MAX_PATH; }

// The names of a text split at its separators, empty ones skipped.
std::vector<std::wstring> Components(std::wstring_view text) {
    std::vector<std::wstring> names;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && platform::IsSeparator(text[i])) ++i;
        const std::size_t start = i;
        while (i < text.size() && !platform::IsSeparator(text[i])) ++i;
        if (i > start) names.emplace_back(text.substr(start, i - start));
    }
    return names;
}

std::wstring JoinNames(const std::vector<std::wstring>& names, std::size_t from) {
    std::wstring out;
    for (std::size_t i = from; i < names.size(); ++i) {
        if (!out.empty()) out += L'\\';
        out += names[i];
    }
    return out;
}

// Whether names ends with the first count entries of part.
bool EndsWith(const std::vector<std::wstring>& names, const std::vector<std::wstring>& part, std::size_t count) {
    if (names.size() < count) return false;
    const std::size_t offset = names.size() - count;
    for (std::size_t i = 0; i < count; ++i) {
        if (!platform::EqualsIgnoreCase(names[offset + i], part[i])) return false;
    }
    return true;
}

// The path's elements with "." and ".." resolved lexically.
platform::PathElements Resolved(std::wstring_view path) {
    platform::PathElements elements = platform::SplitPath(path);
    std::vector<std::wstring> names;
    for (auto& name : elements.names) {
        if (name == L".") continue;
        if (name == L"..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back(std::move(name));
    }
    elements.names = std::move(names);
    return elements;
}

// The names of folder below base; nullopt when folder is not base or inside it.
std::optional<std::vector<std::wstring>> NamesBelow(std::wstring_view base, std::wstring_view folder) {
    const platform::PathElements b = Resolved(base);
    platform::PathElements f = Resolved(folder);
    if (!platform::EqualsIgnoreCase(b.rootName, f.rootName) || b.rootSeparator != f.rootSeparator) {
        return std::nullopt;
    }
    if (f.names.size() < b.names.size()) return std::nullopt;
    for (std::size_t i = 0; i < b.names.size(); ++i) {
        if (!platform::EqualsIgnoreCase(f.names[i], b.names[i])) return std::nullopt;
    }
    f.names.erase(f.names.begin(), f.names.begin() + static_cast<std::ptrdiff_t>(b.names.size()));
    return f.names;
}

// As the shell judges it: a path is relative unless it starts at a root
// ("\x") or names a drive ("C:x", "C:\x").
bool IsRelativePath(std::wstring_view path) {
    if (path.empty()) return true;
    if (platform::IsSeparator(path[0])) return false;
    return !(path.size() >= 2 && path[1] == L':');
}

std::wstring KnownFolder(int csidl) {
    wchar_t buffer[MAX_PATH] = {};
    if (platform::FAILED(platform::SHGetFolderPathW(nullptr, csidl, nullptr, platform::SHGFP_TYPE_CURRENT, buffer))) {
        return {};
    }
    return buffer;
}

std::wstring ParentFolder(std::wstring_view folder) {
    platform::PathElements elements = Resolved(folder);
    if (!elements.names.empty()) elements.names.pop_back();
    return platform::JoinElements(elements);
}

// The path itself when it is an existing folder, else its nearest existing
// ancestor; nullopt when none of them exists.
std::optional<std::wstring> ExistingFolderOrAncestor(std::wstring_view path) {
    if (path.empty()) return std::nullopt;
    platform::PathElements elements = platform::SplitPath(path);
    for (;;) {
        std::wstring candidate = platform::JoinElements(elements);
        if (platform::PathIsDirectoryW(candidate.c_str())) return candidate;
        if (elements.names.empty()) return std::nullopt;
        elements.names.pop_back();
    }
}

// The full path of a text resolved against a base folder instead of the
// current folder: a path from a drive's root stays as it is, "\x" starts at
// the base's root, "D:x" is relative to the base only on the base's drive.
std::wstring FullPathFrom(std::wstring_view base, std::wstring_view text) {
    const platform::PathElements typed = platform::SplitPath(text);
    if (!typed.rootName.empty() && typed.rootSeparator) return platform::GetFullPath(text);
    platform::PathElements start = platform::SplitPath(base);
    if (!typed.rootName.empty()) {
        if (!platform::EqualsIgnoreCase(typed.rootName, start.rootName)) start = {typed.rootName, true, {}};
    } else if (typed.rootSeparator) {
        start.names.clear();
    }
    start.names.insert(start.names.end(), typed.names.begin(), typed.names.end());
    return platform::GetFullPath(platform::JoinElements(start));
}

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

std::wstring_view TrimBlanks(std::wstring_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool AllPathCharacters(std::wstring_view text) {
    for (const wchar_t c : text) {
        if (!platform::IsPathCharacter(c)) return false;
    }
    return true;
}

// Whether the user's default language is written right to left: the
// right-to-left bit of its locale's font signature, or, when the system has
// no signature for it, Hebrew alone.
bool UserLanguageReadsRightToLeft() {
    constexpr DWORD kRightToLeftBit = 1u << 27;
    constexpr platform::WORD kHebrew = 0x0D;
    const platform::LANGID language = platform::GetUserDefaultLangID();
    platform::LOCALESIGNATURE signature{};
    if (!platform::GetLocaleFontSignature(platform::MAKELCID(language, 0), &signature)) {
        return platform::PRIMARYLANGID(language) == kHebrew;
    }
    return (signature.lsUsb[3] & kRightToLeftBit) != 0;
}

}  // namespace


std::optional<std::wstring> ProposeFolder(std::wstring_view folder, std::wstring_view subFolder,
                                          const std::optional<std::wstring>& base) {
    const std::vector<std::wstring> sub = Components(subFolder);
    if (sub.empty()) {
        if (!Fits(folder)) return std::nullopt;
        return std::wstring(folder);
    }
    // The longest leading part of subFolder that the folder already ends
    // with is not proposed again.
    const std::vector<std::wstring> names = platform::SplitPath(folder).names;
    std::size_t present = sub.size();
    while (present > 0 && !EndsWith(names, sub, present)) --present;
    const std::wstring rest = JoinNames(sub, present);
    std::wstring proposal = rest.empty() ? std::wstring(folder) : platform::JoinPath(folder, rest);
    if (!Fits(proposal)) return std::nullopt;
    if (base) proposal = RelativeFolderPath(*base, proposal);
    return proposal;
}

std::wstring RelativeFolderPath(std::wstring_view base, std::wstring_view folder) {
    if (const auto below = NamesBelow(base, folder)) return JoinNames(*below, 0);
    return platform::JoinElements(Resolved(folder));
}

FolderChooser::FolderChooser(FolderBrowser browser, app::MessageBoxes& boxes, ChooserOwner owner)
    : browser_(std::move(browser)), boxes_(boxes), owner_(owner) {}

FolderChooser::~FolderChooser() {
    if (componentLibraryInitialised_) platform::CoUninitialize();
}

std::wstring FolderChooser::Run(const std::wstring& title, const std::wstring& initialFolder,
                                const std::wstring& subFolder) {
    root_.reset();
    return RunDialog(title, initialFolder, subFolder);
}

StartMenuChoice FolderChooser::RunInStartMenuPrograms(const std::wstring& title, const std::wstring& initialFolder,
                                                      const std::wstring& subFolder) {
    // Without a file-system path for the programs folder there is no base
    // for relative paths: the tree then shows the whole computer.
    root_.reset();
    if (std::wstring programs = KnownFolder(platform::CSIDL_COMMON_PROGRAMS); !programs.empty()) {
        std::wstring parent = ParentFolder(programs);
        root_ = Root{std::move(programs), std::move(parent)};
    }
    StartMenuChoice choice;
    choice.path = RunDialog(title, initialFolder, subFolder);
    if (!choice.path.empty()) choice.relative = root_ ? RelativeFolderPath(root_->parent, choice.path) : choice.path;
    return choice;
}

std::wstring FolderChooser::RunDialog(const std::wstring& title, const std::wstring& initialFolder,
                                      const std::wstring& subFolder) {
    opened_ = false;
    setByValidation_ = false;
    SetUp(initialFolder, subFolder);
    if (!browser_ || !InitialiseComponentLibrary()) return {};

    FolderBrowseRequest request;
    request.title = title;
    if (root_) request.root = root_->folder;
    request.editBox = !subFolder_.empty();
    const FolderBrowseResult result = browser_(request, *this);
    if (!result) return {};
    if (!setByValidation_) {
        // A folder whose path would not fit a path buffer has none to give.
        if (result->empty() || !Fits(*result)) return {};
        path_ = *result;
    }
    return path_;
}

void FolderChooser::SetUp(const std::wstring& initialFolder, const std::wstring& subFolder) {
    path_.clear();
    if (!IsRelativePath(initialFolder) && Fits(initialFolder)) path_ = initialFolder;
    if (path_.empty()) path_ = root_ ? root_->folder : KnownFolder(platform::CSIDL_PERSONAL);
    if (!path_.empty() && path_.back() == L':' && Fits(path_ + L'\\')) path_ += L'\\';

    subFolder_.clear();
    if (Fits(subFolder) && AllPathCharacters(subFolder)) subFolder_ = subFolder;
    while (!subFolder_.empty() && subFolder_.back() == L'.') subFolder_.pop_back();

    Propose(std::wstring(path_));
}

bool FolderChooser::InitialiseComponentLibrary() {
    if (componentLibraryInitialised_) return true;
    const platform::HRESULT result =
        platform::CoInitializeEx(nullptr, platform::COINIT_APARTMENTTHREADED | platform::COINIT_DISABLE_OLE1DDE);
    if (platform::FAILED(result)) {
        Warn(static_cast<DWORD>(result));
        return false;
    }
    componentLibraryInitialised_ = true;
    return true;
}

std::wstring FolderChooser::FullProposal() const {
    if (!root_ || !IsRelativePath(path_)) return path_;
    return platform::JoinPath(root_->parent, path_);
}

void FolderChooser::Propose(std::wstring_view folder) {
    std::optional<std::wstring> base;
    if (root_) base = root_->parent;
    if (std::optional<std::wstring> proposal = ProposeFolder(folder, subFolder_, base)) path_ = std::move(*proposal);
}

void FolderChooser::OnOpened(FolderBrowseDialog& dialog) {
    opened_ = true;
    const std::optional<std::wstring> existing = ExistingFolderOrAncestor(FullProposal());
    if (!existing) return;
    // The dialog reports this selection back, which proposes from it.
    dialog.SelectFolder(*existing);
    if (!subFolder_.empty()) dialog.SetEditText(path_);
}

void FolderChooser::OnSelectionChanged(FolderBrowseDialog& dialog, const std::wstring& folder,
                                       bool isFileSystemFolder) {
    // The tree reports its first selection before the dialog is ready.
    if (!opened_) return;
    // An item without a file-system path proposes nothing new.
    if (isFileSystemFolder) Propose(folder);
    if (!subFolder_.empty()) {
        dialog.SetEditText(path_);
    } else {
        dialog.EnableOk(isFileSystemFolder);
    }
}

bool FolderChooser::OnUnresolvedText(FolderBrowseDialog& /*dialog*/, const std::wstring& text) {
    DWORD error = platform::ERROR_SUCCESS;
    std::optional<std::wstring> accepted = Resolve(text, error);
    if (!accepted) {
        Warn(error);
        return false;
    }
    path_ = std::move(*accepted);
    setByValidation_ = true;
    return true;
}

std::optional<std::wstring> FolderChooser::Resolve(std::wstring_view text, DWORD& error) const {
    error = platform::ERROR_FILENAME_EXCED_RANGE;
    if (!Fits(text)) return std::nullopt;
    std::wstring typed(TrimBlanks(text));
    if (!typed.empty() && typed.back() == L'\\') typed.pop_back();
    if (typed.size() == 2 && typed[1] == L':') typed += L'\\';
    if (typed.empty()) typed = platform::GetCurrentDirectory();

    std::wstring full = root_ ? FullPathFrom(root_->parent, typed) : platform::GetFullPath(typed);
    if (!Fits(full)) return std::nullopt;
    error = platform::ERROR_BAD_PATHNAME;
    if (root_ && !NamesBelow(root_->parent, full)) return std::nullopt;
    if (!AllPathCharacters(full)) return std::nullopt;
    error = platform::ERROR_SUCCESS;
    return full;
}

void FolderChooser::Warn(DWORD code) {
    app::MessageBoxRequest request;
    request.text = app::ErrorText(code);
    request.caption = std::nullopt;
    request.icon = app::MessageIcon::Warning;
    request.buttons = app::MessageButtons::Ok;
    request.owner = owner_.exists ? app::MessageOwner::ActiveWindow : app::MessageOwner::None;
    request.rightToLeftReading = owner_.exists ? owner_.laidOutRightToLeft : UserLanguageReadsRightToLeft();
    boxes_.ShowMessageBox(request);
}

}  // namespace ui
