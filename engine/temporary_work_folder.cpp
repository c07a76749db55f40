#include "engine/temporary_work_folder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cwchar>
#include <utility>

#include "app/protected_access.h"
#include "app/system_temporary_folder.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/security.h"

namespace engine {

namespace {

using platform::DWORD;

// "0000007a (GetTempPath)": the thread's last error and the call it came from.
std::wstring CallErrorText(const wchar_t* call) {
    std::array<wchar_t, 64> text{};
    std::swprintf(text.data(), text.size(), L"%08x (%ls)", static_cast<unsigned>(platform::GetLastError()), call);
    return text.data();
}

// RFC 4122 version 4: the version in the top bits of byte 6, the variant
// in the top bits of byte 8; lower-case 8-4-4-4-12.
std::wstring UuidText(std::array<std::byte, 16> bytes) {
    bytes[6] = (bytes[6] & std::byte{0x0F}) | std::byte{0x40};
    bytes[8] = (bytes[8] & std::byte{0x3F}) | std::byte{0x80};
    constexpr const wchar_t* kDigits = L"0123456789abcdef";
    std::wstring text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) text += L'-';
        const auto value = std::to_integer<unsigned>(bytes[i]);
        text += kDigits[value >> 4];
        text += kDigits[value & 0xF];
    }
    return text;
}

// The system's temporary folder into the buffer, when it leaves room for
// the name. False with the last error.
bool WorkFolderParent(std::array<wchar_t, platform::MAX_PATH>& buffer) {
    const auto folder = app::SystemTemporaryFolder();
    if (!folder) return false;
    if (folder->size() > kLongestTemporaryPath) {
        platform::SetLastError(platform::ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    std::copy(folder->begin(), folder->end(), buffer.begin());
    buffer[folder->size()] = L'\0';
    return true;
}

}  // namespace

bool MakeTemporaryFolderName(std::wstring& temporaryFolder, std::wstring& errorText, RandomBytes random) {
    std::array<wchar_t, platform::MAX_PATH> buffer{};
    const DWORD length = platform::GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    // The stricter limit also refuses every folder above the 246 characters
    // the system itself allows, and a buffer too small (length needed).
    if (length == 0 || length > kLongestTemporaryPath) {
        errorText = CallErrorText(L"GetTempPath");
        return false;
    }
    // The user's own temporary folder is theirs to rename anything in; the
    // work folder goes where they may only add names of their own.
    if (!WorkFolderParent(buffer)) {
        errorText = CallErrorText(L"CreateDirectory");
        return false;
    }
    std::array<std::byte, 16> bytes{};
    if (!random(bytes)) {
        errorText = CallErrorText(L"BCryptGenRandom");
        return false;
    }
    const std::wstring name = L"quillon_{" + UuidText(bytes) + L"}";
    // The length rule above leaves room for the name: the join cannot fail.
    platform::PathAppendW(buffer.data(), name.c_str());
    temporaryFolder = buffer.data();
    return true;
}

TemporaryWorkFolder::TemporaryWorkFolder(std::wstring folder) : folder_(std::move(folder)) {}

TemporaryWorkFolder::~TemporaryWorkFolder() { CleanUp(); }

bool TemporaryWorkFolder::Create(std::wstring& errorText) {
    // The list is given with the creation: there is no moment when the
    // folder exists with what its parent passes on. An existing name fails
    // here too (ERROR_ALREADY_EXISTS): whatever is there was not made by
    // this run.
    if (!app::CreateProtectedFolder(folder_)) {
        errorText = CallErrorText(L"CreateDirectory");
        return false;
    }
    created_ = true;
    return true;
}

void TemporaryWorkFolder::AddFile(const std::wstring& path) { files_.push_back(path); }

void TemporaryWorkFolder::RecordExtracted() {
    identities_.clear();
    for (const std::wstring& file : files_) identities_.push_back(journal::IdentityOf(file));
}

std::optional<std::vector<journal::OpenedFile>> TemporaryWorkFolder::HoldExtracted() const {
    if (identities_.size() != files_.size()) return std::nullopt;
    std::vector<journal::OpenedFile> held;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        auto opened = journal::OpenSameFile(files_[i], identities_[i], platform::FILE_SHARE_READ);
        if (!opened) return std::nullopt;
        held.push_back(std::move(*opened));
    }
    return held;
}

void TemporaryWorkFolder::CleanUp() {
    // What cannot be deleted now stays listed, for the next clean-up: the
    // last one comes when the folder object goes, at the end of the run.
    std::erase_if(files_, [](const std::wstring& file) {
        if (platform::DeleteFileW(file.c_str())) return true;
        const platform::DWORD error = platform::GetLastError();
        return error == platform::ERROR_FILE_NOT_FOUND || error == platform::ERROR_PATH_NOT_FOUND;
    });
    identities_.clear();
    // Only a folder this run made is removed: never the user's temporary
    // folder or another program's.
    if (created_ && files_.empty() && platform::RemoveDirectoryW(folder_.c_str())) created_ = false;
    // Nothing left to try again: the folder is forgotten.
    if (!created_ && files_.empty()) folder_.clear();
}

}  // namespace engine
