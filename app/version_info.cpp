#include "app/version_info.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/executable_name.h"
#include "app/languages.h"
#include "platform/locale.h"
#include "platform/text.h"

namespace app {

namespace {

using platform::DWORD;
using platform::WORD;

constexpr WORD kUnicodeCodePage = 1200;
constexpr WORD kPrimaryFrench = 0x0C;

std::span<const std::byte> OwnModuleBytes() {
    static const std::span<const std::byte> bytes = [] {
        const platform::HRSRC resource = platform::FindResourceW(nullptr, 1, platform::RT_VERSION);
        if (resource == nullptr) return std::span<const std::byte>{};
        return platform::ResourceBytes(nullptr, resource);
    }();
    return bytes;
}

std::shared_ptr<const std::vector<std::byte>> ReadFileVersionInfo(std::wstring_view filePath) {
    const std::wstring path(filePath);
    DWORD handle = 0;
    const DWORD size = platform::GetFileVersionInfoSizeW(path.c_str(), &handle);
    if (size == 0) return nullptr;
    auto data = std::make_shared<std::vector<std::byte>>(size);
    if (!platform::GetFileVersionInfoW(path.c_str(), handle, size, data->data())) return nullptr;
    return data;
}

WORD ReadWord(std::span<const std::byte> bytes, std::size_t offset) {
    return static_cast<WORD>(std::to_integer<unsigned>(bytes[offset]) |
                             (std::to_integer<unsigned>(bytes[offset + 1]) << 8));
}

std::wstring TranslationKey(WORD language, WORD codePage) {
    char key[9] = {};
    std::snprintf(key, sizeof key, "%04hx%04hx", language, codePage);
    return platform::Utf8ToWide(key);
}

void ReplaceAll(std::wstring& text, std::wstring_view from, std::wstring_view to) {
    for (std::size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

}  // namespace

VersionInfo::VersionInfo() : data_(OwnModuleBytes()) { ReadStructure(); }

VersionInfo::VersionInfo(std::wstring_view filePath) : owned_(ReadFileVersionInfo(filePath)) {
    if (owned_) data_ = std::span<const std::byte>(*owned_);
    ReadStructure();
}

void VersionInfo::ReadStructure() {
    if (data_.empty()) return;

    std::span<const std::byte> value;
    platform::UINT length = 0;
    if (platform::VerQueryValueW(data_, L"\\", &value, &length) && value.size() >= sizeof(platform::VS_FIXEDFILEINFO)) {
        platform::VS_FIXEDFILEINFO fixed{};
        std::memcpy(&fixed, value.data(), sizeof fixed);
        fixed_ = fixed;
    }

    if (!platform::VerQueryValueW(data_, L"\\VarFileInfo\\Translation", &value, &length)) return;
    // Pairs of 16-bit language and code page.
    for (std::size_t offset = 0; offset + 4 <= value.size(); offset += 4) {
        const WORD language = ReadWord(value, offset);
        const WORD codePage = ReadWord(value, offset + 2);
        if (codePage == kUnicodeCodePage) keys_.push_back(TranslationKey(language, codePage));
    }
}

std::uint64_t VersionInfo::FileVersion() const {
    if (!fixed_) return 0;
    return (std::uint64_t{fixed_->dwFileVersionMS} << 32) | fixed_->dwFileVersionLS;
}

std::wstring VersionInfo::String(std::wstring_view name) const {
    if (data_.empty() || keys_.empty()) return {};
    std::wstring path = L"\\StringFileInfo\\" + keys_.front() + L"\\";
    path += name;

    std::span<const std::byte> value;
    platform::UINT length = 0;
    if (!platform::VerQueryValueW(data_, path, &value, &length) || length == 0) return {};
    const std::size_t bytes = std::min<std::size_t>(value.size(), std::size_t{length} * 2);
    std::wstring text = platform::Utf16LeBytesToWide(value.first(bytes));
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

std::wstring VersionInfo::DisplayNameWithVersion() const {
    std::wstring text = DisplayName();
    const std::wstring version = ProductVersion();
    if (!version.empty()) {
        text += L' ';
        text += version;
    }

    const DWORD flags = fixed_ ? (fixed_->dwFileFlags & fixed_->dwFileFlagsMask) : 0;
    // The product writes its pre-release mark the French way; other
    // languages read it without the accent.
    const WORD primary = platform::PRIMARYLANGID(platform::LANGIDFROMLCID(CurrentLanguage().locale));
    if ((flags & platform::VS_FF_PRERELEASE) != 0 && primary != kPrimaryFrench) ReplaceAll(text, L"b\u00eata", L"beta");
    if ((flags & platform::VS_FF_PRIVATEBUILD) != 0) text += L" \u2013 Private";
    if ((flags & platform::VS_FF_DEBUG) != 0) text += L" \u2013 Debug";
    return text;
}

const std::wstring& ApplicationIdentity() {
    static const std::wstring identity = [] {
        const VersionInfo own;
        std::wstring id = own.String(L"ApplicationId");
        if (id.empty()) id = own.ProductName();
        if (id.empty()) id = ExecutableBaseName();
        return id;
    }();
    return identity;
}

}  // namespace app
