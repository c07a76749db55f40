// What a link object is told before it is saved: the same on every system,
// only saving differs.

#include <cwchar>
#include <string>

#include "platform/error.h"
#include "platform/shell_link.h"

namespace platform {

namespace {

HRESULT StoreText(std::wstring& field, const wchar_t* text) {
    if (text == nullptr) return E_INVALIDARG;
    field = text;
    return S_OK;
}

}  // namespace

HRESULT ShellLink::SetPath(const wchar_t* target) {
    if (target == nullptr || std::wcslen(target) >= MAX_PATH) return E_INVALIDARG;
    data_.target = target;
    return S_OK;
}

HRESULT ShellLink::SetWorkingDirectory(const wchar_t* folder) { return StoreText(data_.workingDirectory, folder); }

HRESULT ShellLink::SetDescription(const wchar_t* text) { return StoreText(data_.description, text); }

}  // namespace platform
