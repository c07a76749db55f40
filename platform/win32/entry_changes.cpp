/*
 * Deletes and renames file system entries through handles already open on them. MarkForDeletion
 * first asks for immediate deletion with POSIX semantics, and falls back to deletion on last close
 * when the extended request is rejected. RenameInto calls the kernel's set-information routine,
 * looked up once from ntdll, so that the new name is taken relative to a folder handle; it turns
 * the returned status into a Win32 last error.
 */
#include "platform/win32/entry_changes.h"

#include <winternl.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace platform::win32 {

namespace {

// FileDispositionInfoEx (Windows 10 1709 on), which this build's headers
// keep behind a later system version.
constexpr auto kDispositionInfoEx = static_cast<::FILE_INFO_BY_HANDLE_CLASS>(21);
constexpr ::DWORD kDispositionDelete = 0x1;
constexpr ::DWORD kDispositionPosixSemantics = 0x2;
struct DispositionEx {
    ::DWORD flags;
};

// The kernel's rename, reached by name: unlike SetFileInformationByHandle
// on Wine, it takes the new name relative to a folder handle.
struct KernelRename {
    decltype(&::NtSetInformationFile) setInformation = nullptr;
    decltype(&::RtlNtStatusToDosError) toError = nullptr;
};

template <typename Function>
Function Find(::HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module, name)));
}

const KernelRename& Kernel() {
    // Resolved once on first use. If ntdll or either export is missing, the null pointers make
    // RenameInto fail with ERROR_CALL_NOT_IMPLEMENTED.
    static const KernelRename kernel = [] {
        const ::HMODULE ntdll = ::GetModuleHandleW(L"ntdll.dll");
        KernelRename found;
        if (ntdll == nullptr) return found;
        found.setInformation = Find<decltype(found.setInformation)>(ntdll, "NtSetInformationFile");
        found.toError = Find<decltype(found.toError)>(ntdll, "RtlNtStatusToDosError");
        return found;
    }();
    return kernel;
}

}  // namespace

bool MarkForDeletion(::HANDLE entry) {
    DispositionEx immediate{kDispositionDelete | kDispositionPosixSemantics};
    if (::SetFileInformationByHandle(entry, kDispositionInfoEx, &immediate, sizeof immediate)) return true;
    // Older systems, other file systems and Wine know only deletion when
    // the last handle closes.
    const ::DWORD error = ::GetLastError();
    // Any other error is a real refusal, such as access denied, and is returned without trying
    // deletion on close.
    if (error != ERROR_INVALID_PARAMETER && error != ERROR_NOT_SUPPORTED && error != ERROR_INVALID_FUNCTION) {
        return false;
    }
    ::FILE_DISPOSITION_INFO onClose{TRUE};
    return ::SetFileInformationByHandle(entry, FileDispositionInfo, &onClose, sizeof onClose) != FALSE;
}

bool RenameInto(::HANDLE entry, ::HANDLE folder, const std::wstring& name, bool replace) {
    const KernelRename& kernel = Kernel();
    if (kernel.setInformation == nullptr || kernel.toError == nullptr) {
        ::SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
        return false;
    }
    const std::size_t nameBytes = name.size() * sizeof(wchar_t);
    // The buffer holds the fixed part up to FileName, then the name's bytes, then room for a
    // terminating zero: a five-character name needs the offset plus 10 plus 2 bytes.
    std::vector<std::byte> buffer(offsetof(::FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t));
    auto* rename = reinterpret_cast<::FILE_RENAME_INFO*>(buffer.data());
    rename->ReplaceIfExists = replace ? TRUE : FALSE;
    rename->RootDirectory = folder;
    rename->FileNameLength = static_cast<::DWORD>(nameBytes);
    std::memcpy(rename->FileName, name.data(), nameBytes);
    ::IO_STATUS_BLOCK status{};
    const ::NTSTATUS result = kernel.setInformation(entry, &status, rename, static_cast<::ULONG>(buffer.size()),
                                                    FileRenameInformation);
    // A negative NTSTATUS is a failure and is translated into the matching Win32 error for the
    // caller.
    if (result < 0) {
        ::SetLastError(kernel.toError(result));
        return false;
    }
    return true;
}

}  // namespace platform::win32
