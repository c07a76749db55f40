// Folder macros of package destinations, the shell folders behind them, and
// the access grant on shared data folders once they exist.

#include "package/destination.h"

#include <array>
#include <string_view>
#include <system_error>
#include <utility>

#include "app/access_rights.h"
#include "package/compress_error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/same_path.h"
#include "platform/shell.h"

namespace package {

namespace {

// Where a macro's base folder comes from.
enum class Base { InstallFolder, SampleFolder, ShellFolder, TemporaryFolder };

struct Macro {
    std::wstring_view name;  // compared exactly, letter case included
    Base base;
    int csidl;
    std::optional<int> fallback;
    bool shared;  // folders created below the base are recorded
};

constexpr std::array<Macro, 13> kMacros{{
    {L"<InstallPath>", Base::InstallFolder, 0, std::nullopt, false},
    {L"<SamplePath>", Base::SampleFolder, 0, std::nullopt, false},
    {L"<ProgramFiles>", Base::ShellFolder, platform::CSIDL_PROGRAM_FILES, std::nullopt, false},
    {L"<ProgramCommon>", Base::ShellFolder, platform::CSIDL_PROGRAM_FILES_COMMON, std::nullopt, false},
    {L"<CommonData>", Base::ShellFolder, platform::CSIDL_COMMON_APPDATA, platform::CSIDL_APPDATA, true},
    {L"<UserData>", Base::ShellFolder, platform::CSIDL_APPDATA, std::nullopt, false},
    {L"<CommonDocuments>", Base::ShellFolder, platform::CSIDL_COMMON_DOCUMENTS, platform::CSIDL_PERSONAL, true},
    {L"<Documents>", Base::ShellFolder, platform::CSIDL_PERSONAL, std::nullopt, false},
    {L"<CommonDesktop>", Base::ShellFolder, platform::CSIDL_COMMON_DESKTOPDIRECTORY,
     platform::CSIDL_DESKTOPDIRECTORY, true},
    {L"<Desktop>", Base::ShellFolder, platform::CSIDL_DESKTOPDIRECTORY, std::nullopt, false},
    {L"<WinDir>", Base::ShellFolder, platform::CSIDL_WINDOWS, std::nullopt, false},
    {L"<System>", Base::ShellFolder, platform::CSIDL_SYSTEM, std::nullopt, false},
    {L"<Temporary>", Base::TemporaryFolder, 0, std::nullopt, false},
}};

const Macro* FindMacro(std::wstring_view name) {
    for (const auto& macro : kMacros) {
        if (macro.name == name) return &macro;
    }
    return nullptr;
}

// The first element of a split path: the root name, else the root
// separator, else the first name.
std::wstring FirstElement(const platform::PathElements& elements) {
    if (!elements.rootName.empty()) return elements.rootName;
    if (elements.rootSeparator) return L"\\";
    return elements.names.empty() ? std::wstring() : elements.names.front();
}

bool IsMacroName(std::wstring_view element) {
    return !element.empty() && element.front() == L'<' && element.back() == L'>';
}

std::wstring CommonDesktop() {
    return GetSpecialFolder(platform::CSIDL_COMMON_DESKTOPDIRECTORY, platform::CSIDL_DESKTOPDIRECTORY);
}

// The examples go to the sample folder when it is absolute, else into a
// folder of that name on the all-users desktop, which is then shared.
std::wstring SampleBase(const std::wstring& sampleFolder, SharedFolders& sharedFolders) {
    if (sampleFolder.empty()) return CommonDesktop();
    if (platform::IsAbsolutePath(sampleFolder)) return sampleFolder;
    std::wstring joined = platform::JoinPath(CommonDesktop(), sampleFolder);
    RecordSharedFolder(sharedFolders, joined);
    return joined;
}

std::wstring MacroBase(const Macro& macro, const Destinations& folders, SharedFolders& sharedFolders) {
    switch (macro.base) {
        case Base::InstallFolder:
            return folders.installFolder;
        case Base::SampleFolder:
            return SampleBase(folders.sampleFolder, sharedFolders);
        case Base::ShellFolder:
            return GetSpecialFolder(macro.csidl, macro.fallback);
        case Base::TemporaryFolder:
            return folders.temporaryFolder.empty() ? folders.installFolder : folders.temporaryFolder;
    }
    return {};
}

[[noreturn]] void RaiseUnexpected() { throw std::system_error(make_error_code(compress_errc::unexpected_error)); }

// The shell folder of csidl into a cleared buffer; empty when there is none.
std::wstring AskShellFolder(int csidl) {
    std::array<wchar_t, platform::MAX_PATH> buffer{};
    // The answer counts only through the buffer: an empty one means no folder.
    (void)platform::SHGetFolderPathW(nullptr, csidl, nullptr, platform::SHGFP_TYPE_CURRENT, buffer.data());
    buffer.back() = L'\0';
    return std::wstring(buffer.data());
}

// Whether the candidate exists as a folder. A status that cannot be learnt
// counts as "not a folder": the shared folder stays pending either way.
bool IsExistingFolder(const std::wstring& candidate) {
    const platform::DWORD attributes = platform::GetFileAttributesW(candidate.c_str());
    return attributes != platform::INVALID_FILE_ATTRIBUTES &&
           (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The parent folder: the path without its last name. A root has no names,
// so its parent is itself again.
std::wstring ParentOf(const std::wstring& path) {
    platform::PathElements elements = platform::SplitPath(path);
    if (!elements.names.empty()) elements.names.pop_back();
    return platform::JoinElements(elements);
}

// Walks up from the candidate towards the shared folder; true when they meet.
bool WalksUpTo(std::wstring candidate, const std::wstring& sharedFolder) {
    while (IsExistingFolder(candidate)) {
        if (platform::IsSamePath(candidate, sharedFolder)) return true;
        std::wstring parent = ParentOf(candidate);
        if (parent.size() >= candidate.size()) return false;  // a root
        candidate = std::move(parent);
    }
    return false;
}

bool IsDriveRoot(std::wstring_view rootName) {
    return rootName.size() == 2 && rootName[1] == L':';
}

// "\\server\share" with both names; "\\." and "\\?" lead into the
// system's device name spaces instead.
bool IsShareRoot(std::wstring_view rootName) {
    if (rootName.size() < 2 || !platform::IsSeparator(rootName[0]) || !platform::IsSeparator(rootName[1])) {
        return false;
    }
    rootName.remove_prefix(2);
    const std::size_t separator = rootName.find(L'\\');
    if (separator == std::wstring_view::npos) return false;
    const std::wstring_view server = rootName.substr(0, separator);
    const std::wstring_view share = rootName.substr(separator + 1);
    return !server.empty() && !share.empty() && server != L"." && server != L"?";
}

// A path that names the same folder wherever the process runs.
bool IsFullPath(const std::wstring& path) {
    const platform::PathElements elements = platform::SplitPath(path);
    return elements.rootSeparator && (IsDriveRoot(elements.rootName) || IsShareRoot(elements.rootName));
}

}  // namespace

std::wstring ResolveDestination(const std::wstring& destination, const Destinations& folders,
                                SharedFolders& sharedFolders) {
    // Refused before anything is recorded: "<CommonData>\..\.." would
    // otherwise make the drive root a shared folder.
    if (platform::HasDotElement(destination)) RaiseUnexpected();
    if (destination.empty()) return destination;
    const platform::PathElements elements = platform::SplitPath(destination);
    const std::wstring first = FirstElement(elements);
    if (!IsMacroName(first)) return destination;

    // An unknown name in angle brackets has no base: what follows it stays
    // a relative path.
    const Macro* macro = FindMacro(first);
    std::wstring folder =
        macro != nullptr ? MacroBase(*macro, folders, sharedFolders) : L"";
    const bool shared = macro != nullptr && macro->shared;
    for (std::size_t i = 1; i < elements.names.size(); ++i) {
        folder = platform::JoinPath(folder, elements.names[i]);
        if (shared) RecordSharedFolder(sharedFolders, folder);
    }
    return folder;
}

std::wstring ResolveEntryFolder(const std::wstring& destination, const Destinations& folders,
                                SharedFolders& sharedFolders) {
    std::wstring folder = ResolveDestination(destination, folders, sharedFolders);
    if (!IsFullPath(folder)) RaiseUnexpected();
    return folder;
}

void RecordSharedFolder(SharedFolders& sharedFolders, const std::wstring& path) {
    for (const auto& folder : sharedFolders) {
        if (platform::IsSamePath(folder.path, path)) return;
    }
    sharedFolders.push_back(SharedFolder{path, false});
}

std::wstring GetSpecialFolder(int csidl, std::optional<int> fallback) {
    std::wstring folder = AskShellFolder(csidl);
    if (folder.empty() && fallback) folder = AskShellFolder(*fallback);
    if (folder.empty()) RaiseUnexpected();
    return folder;
}

void GrantSharedFolders(SharedFolders& sharedFolders, const std::wstring& folder) {
    // Every walk starts from the folder itself: a walk that went past one
    // shared folder must not use up the next one's, or a deeper folder would
    // wait for a file that may never come.
    for (auto& shared : sharedFolders) {
        if (shared.granted || !WalksUpTo(folder, shared.path)) continue;
        shared.granted = true;
        // A refused grant does not stop the installation.
        (void)app::GrantUsersAccess(shared.path, app::kSharedFolderAccess, app::kSharedFolderAceFlags);
    }
}

}  // namespace package
