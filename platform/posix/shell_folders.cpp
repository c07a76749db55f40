// Special folders (CSIDL) from the machine's folder.* settings.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/path.h"
#include "platform/posix/hostpath.h"
#include "platform/posix/machine.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace platform {

namespace {

struct KnownFolder {
    int csidl;
    std::string_view setting;
};

constexpr std::array<KnownFolder, 16> kFolders{{
    {CSIDL_DESKTOP, "folder.desktop"},
    {CSIDL_PROGRAMS, "folder.programs"},
    {CSIDL_PERSONAL, "folder.personal"},
    {CSIDL_STARTMENU, "folder.startmenu"},
    {CSIDL_DESKTOPDIRECTORY, "folder.desktopdirectory"},
    {CSIDL_COMMON_STARTMENU, "folder.common_startmenu"},
    {CSIDL_COMMON_PROGRAMS, "folder.common_programs"},
    {CSIDL_COMMON_DESKTOPDIRECTORY, "folder.common_desktopdirectory"},
    {CSIDL_APPDATA, "folder.appdata"},
    {CSIDL_LOCAL_APPDATA, "folder.local_appdata"},
    {CSIDL_COMMON_APPDATA, "folder.common_appdata"},
    {CSIDL_WINDOWS, "folder.windows"},
    {CSIDL_SYSTEM, "folder.system"},
    {CSIDL_PROGRAM_FILES, "folder.program_files"},
    {CSIDL_PROGRAM_FILES_COMMON, "folder.program_files_common"},
    {CSIDL_COMMON_DOCUMENTS, "folder.common_documents"},
}};

const KnownFolder* Find(int csidl) {
    for (const auto& folder : kFolders) {
        if (folder.csidl == csidl) return &folder;
    }
    return nullptr;
}

// Creates the folder and every missing folder above it.
bool CreateChain(const std::wstring& folder) {
    const auto host = posix::ToHostPath(folder);
    if (host.error != ERROR_SUCCESS) return false;
    std::error_code ec;
    std::filesystem::create_directories(host.path, ec);
    return !ec && std::filesystem::is_directory(host.path, ec);
}

}  // namespace

HRESULT SHGetFolderPathW(void* /*window*/, int csidl, void* /*token*/, DWORD flags, wchar_t* path) {
    if (path == nullptr) return E_INVALIDARG;
    path[0] = L'\0';
    const KnownFolder* known = Find(csidl & ~CSIDL_FLAG_MASK);
    if (known == nullptr || (flags != SHGFP_TYPE_CURRENT && flags != SHGFP_TYPE_DEFAULT)) return E_INVALIDARG;
    const std::string value =
        flags == SHGFP_TYPE_DEFAULT ? posix::DefaultSetting(known->setting) : posix::GetSetting(known->setting).value_or("");
    if (value.empty() || value == "none") return E_FAIL;
    const std::wstring folder = Utf8ToWide(value);
    if (folder.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
    if ((csidl & CSIDL_FLAG_CREATE) != 0 && !CreateChain(folder)) return E_FAIL;
    folder.copy(path, folder.size());
    path[folder.size()] = L'\0';
    return S_OK;
}

}  // namespace platform
