// The link object over the machine: the link file is written with the
// layer's own file calls, so it meets the same path safety and fault rules
// as every other file the installer writes.

#include <cwchar>

#include "platform/file.h"
#include "platform/handle.h"
#include "platform/shell_link.h"

namespace platform {

namespace {

HRESULT LastErrorResult() {
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

}  // namespace

HRESULT ShellLink::Save(const wchar_t* linkPath) const {
    if (linkPath == nullptr) return E_INVALIDARG;
    ShellLinkData data = data_;
    // The shell records the target's attributes; a missing target has none.
    const DWORD attributes = data.target.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(data.target.c_str());
    data.targetAttributes = attributes == INVALID_FILE_ATTRIBUTES ? 0 : attributes;
    const auto bytes = WriteShellLink(data);
    if (!bytes) return E_INVALIDARG;

    UniqueHandle file(CreateFileW(linkPath, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    if (!file.valid()) return LastErrorResult();
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()), &written) ||
        written != bytes->size()) {
        const DWORD error = GetLastError();
        file.reset();
        DeleteFileW(linkPath);
        SetLastError(error);
        return LastErrorResult();
    }
    SetLastError(ERROR_SUCCESS);
    return S_OK;
}

}  // namespace platform
