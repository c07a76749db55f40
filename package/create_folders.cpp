#include "package/create_folders.h"

#include <vector>

#include "app/installation_folder.h"
#include "package/file_error.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"

namespace package {

namespace {

bool Exists(const std::wstring& path) {
    return platform::GetFileAttributesW(path.c_str()) != platform::INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
    const platform::DWORD attributes = platform::GetFileAttributesW(path.c_str());
    return attributes != platform::INVALID_FILE_ATTRIBUTES && (attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

std::wstring ParentFolder(const std::wstring& path) {
    platform::PathElements elements = platform::SplitPath(path);
    if (elements.names.empty()) return {};
    elements.names.pop_back();
    return platform::JoinElements(elements);
}

void CreateFolders(const std::wstring& folder, const FolderMade& made) {
    // Walk up to the first folder that exists, then create downwards.
    std::vector<std::wstring> missing;
    platform::PathElements elements = platform::SplitPath(folder);
    while (!elements.names.empty()) {
        std::wstring current = platform::JoinElements(elements);
        if (Exists(current)) break;
        missing.push_back(std::move(current));
        elements.names.pop_back();
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        if (!app::CreateInstallationFolder(*it)) {
            const platform::DWORD error = platform::GetLastError();
            // Someone else may have made it meanwhile; that is fine.
            if (error != platform::ERROR_ALREADY_EXISTS || !IsFolder(*it)) {
                RaiseFileError(error, "create_directories", folder);
            }
        }
        if (made) made(*it);
    }
}

}  // namespace package
