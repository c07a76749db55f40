// The link object over the system's: the texts are collected here and the
// shell's own link object writes the file (COM is initialised by the
// caller around the whole use). The fault rules for creating and writing
// files are consulted for the link file first, as the layer's own file
// calls would, so the same failures can be driven here.
#include <cwchar>
#include <string>
#include <string_view>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/shell_link.h"
#include "platform/win32/windows_api.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>

namespace platform {

namespace {

// Holds one interface of a component object and releases it.
template <typename Interface>
class Held {
public:
    Held() = default;
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    ~Held() {
        if (object_ != nullptr) object_->Release();
    }
    Interface* operator->() const { return object_; }
    Interface* get() const { return object_; }
    void** out() { return reinterpret_cast<void**>(&object_); }

private:
    Interface* object_ = nullptr;
};

// The error of a fault rule for creating or writing the link file, as an
// HRESULT; S_OK when no rule applies.
HRESULT InjectedFailure(const wchar_t* linkPath) {
    const std::wstring_view given(linkPath);
    const std::wstring full = given.empty() ? std::wstring() : GetFullPath(given);
    for (const faults::Operation operation : {faults::Operation::FileCreate, faults::Operation::FileWrite}) {
        if (!faults::ShouldFail(operation, full)) continue;
        const DWORD error = ::GetLastError();
        return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
    }
    return S_OK;
}

// The system's link object told what the link says.
HRESULT Describe(IShellLinkW& link, const ShellLinkData& data) {
    HRESULT result = data.target.empty() ? S_OK : link.SetPath(data.target.c_str());
    if (SUCCEEDED(result)) result = link.SetWorkingDirectory(data.workingDirectory.c_str());
    if (SUCCEEDED(result) && !data.description.empty()) result = link.SetDescription(data.description.c_str());
    return result;
}

bool Exists(const wchar_t* path) { return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

HRESULT ShellLink::Save(const wchar_t* linkPath) const {
    if (linkPath == nullptr) return E_INVALIDARG;
    if (const HRESULT injected = InjectedFailure(linkPath); FAILED(injected)) return injected;

    Held<IShellLinkW> link;
    HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out());
    if (FAILED(result)) return result;
    result = Describe(*link.get(), data_);
    if (FAILED(result)) return result;
    Held<IPersistFile> file;
    result = link->QueryInterface(IID_IPersistFile, file.out());
    if (FAILED(result)) return result;

    const bool existed = Exists(linkPath);
    result = file->Save(linkPath, TRUE);
    if (FAILED(result) && !existed) {
        // A link the failed save began is not left behind half-written.
        const DWORD error = ::GetLastError();
        if (Exists(linkPath)) DeleteFileW(linkPath);
        ::SetLastError(error);
    }
    return result;
}

}  // namespace platform
