#include "app/system_temporary_folder.h"

#include "platform/error.h"
#include "platform/path.h"
#include "platform/shell.h"

namespace app {

std::optional<std::wstring> SystemTemporaryFolder() {
    wchar_t windows[platform::MAX_PATH] = {};
    const platform::HRESULT result = platform::SHGetFolderPathW(nullptr, platform::CSIDL_WINDOWS, nullptr, 0, windows);
    if (result != platform::S_OK) {
        // The HRESULT's code part is the system error it stands for.
        platform::SetLastError(static_cast<platform::DWORD>(result) & 0xFFFF);
        return std::nullopt;
    }
    return std::wstring(windows) + L"\\Temp\\";
}

}  // namespace app
