// The link object over the system's: the texts are collected here, the
// shell's own link object lays out the bytes (COM is initialised by the
// caller around the whole use), and the file is written with the layer's
// own file calls, as on our machine: the same path walk (no link is
// followed) and fault rules as every file the installer writes.
#include <cstddef>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/handle.h"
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

// The system's link object told what the link says.
HRESULT Describe(IShellLinkW& link, const ShellLinkData& data) {
    HRESULT result = data.target.empty() ? S_OK : link.SetPath(data.target.c_str());
    if (SUCCEEDED(result)) result = link.SetWorkingDirectory(data.workingDirectory.c_str());
    if (SUCCEEDED(result) && !data.description.empty()) result = link.SetDescription(data.description.c_str());
    return result;
}

HRESULT LastErrorResult() {
    const DWORD error = GetLastError();
    return error == ERROR_SUCCESS ? E_FAIL : HRESULT_FROM_WIN32(error);
}

// The bytes the system's link object gives for what the link says: saved
// into a stream in memory, never to a file by the system.
HRESULT Serialise(const ShellLinkData& data, std::vector<std::byte>& bytes) {
    Held<IShellLinkW> link;
    HRESULT result = ::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.out());
    if (FAILED(result)) return result;
    result = Describe(*link.get(), data);
    if (FAILED(result)) return result;
    Held<IPersistStream> persist;
    result = link->QueryInterface(IID_IPersistStream, persist.out());
    if (FAILED(result)) return result;
    Held<IStream> stream;
    result = ::CreateStreamOnHGlobal(nullptr, TRUE, reinterpret_cast<IStream**>(stream.out()));
    if (FAILED(result)) return result;
    result = persist->Save(stream.get(), TRUE);
    if (FAILED(result)) return result;
    ULARGE_INTEGER size{};
    result = stream->Seek(LARGE_INTEGER{}, STREAM_SEEK_CUR, &size);
    if (FAILED(result)) return result;
    HGLOBAL memory = nullptr;
    result = ::GetHGlobalFromStream(stream.get(), &memory);
    if (FAILED(result)) return result;
    const auto* first = static_cast<const std::byte*>(::GlobalLock(memory));
    if (first == nullptr) return E_OUTOFMEMORY;
    bytes.assign(first, first + static_cast<std::size_t>(size.QuadPart));
    ::GlobalUnlock(memory);
    return S_OK;
}

}  // namespace

HRESULT ShellLink::Save(const wchar_t* linkPath) const {
    if (linkPath == nullptr) return E_INVALIDARG;
    std::vector<std::byte> bytes;
    if (const HRESULT result = Serialise(data_, bytes); FAILED(result)) return result;

    UniqueHandle file(CreateFileW(linkPath, GENERIC_WRITE, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    if (!file.valid()) return LastErrorResult();
    DWORD written = 0;
    if (!WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written) || written != bytes.size()) {
        // A link the failed save began is not left behind half-written.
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
