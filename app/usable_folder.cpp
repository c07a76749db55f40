#include "app/usable_folder.h"

#include "platform/path.h"

namespace app {

bool IsUsableInstallFolder(const std::wstring& folder) {
    // "C:\\Tools\\..\\Windows" is the Windows folder under another name.
    if (!platform::IsAbsolutePath(folder) || platform::HasDotElement(folder)) return false;
    for (const std::wstring& name : platform::SplitPath(folder).names) {
        for (const wchar_t c : name) {
            if (c == L':' || !platform::IsPathCharacter(c)) return false;
        }
    }
    return true;
}

}  // namespace app
