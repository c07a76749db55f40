// Modules and finding resources in them.
#include <algorithm>
#include <optional>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/locale.h"
#include "platform/posix/hostpath.h"
#include "platform/posix/resources_module.h"
#include "platform/text.h"

namespace platform {

namespace {

constexpr LANGID kEnglish = 0x0409;

// "#123" names the number 123, as the system reads such texts.
std::optional<WORD> NumberInText(const std::wstring& text) {
    if (text.size() < 2 || text.size() > 6 || text[0] != L'#') return std::nullopt;
    unsigned value = 0;
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(text[i] - L'0');
    }
    if (value == 0 || value > 0xFFFF) return std::nullopt;
    return static_cast<WORD>(value);
}

bool NameMatches(const ResourceName& wanted, const ResourceName& have) {
    std::optional<WORD> number;
    if (wanted.IsNumber()) number = wanted.id;
    else number = NumberInText(wanted.name);
    if (number) return have.IsNumber() && have.id == *number;
    return !have.IsNumber() && EqualsIgnoreCase(wanted.name, have.name);
}

// The neutral language's search order: neutral, the user's language,
// English, then whatever the resource has first.
HRSRC ChooseNeutral(const std::vector<HRSRC>& candidates) {
    for (const LANGID preferred : {LANG_NEUTRAL, GetUserDefaultLangID(), kEnglish}) {
        for (HRSRC entry : candidates) {
            if (entry->language == preferred) return entry;
        }
    }
    return candidates.front();
}

HRSRC Find(const ModuleObject& module, const ResourceName& type, const ResourceName& name, LANGID language) {
    const auto& entries = module.entries();
    if (entries.empty()) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    bool typeFound = false;
    std::vector<HRSRC> candidates;
    for (const auto& entry : entries) {
        if (!NameMatches(type, entry.type)) continue;
        typeFound = true;
        if (NameMatches(name, entry.name)) candidates.push_back(&entry);
    }
    if (candidates.empty()) {
        SetLastError(typeFound ? ERROR_RESOURCE_NAME_NOT_FOUND : ERROR_RESOURCE_TYPE_NOT_FOUND);
        return nullptr;
    }
    if (language == LANG_NEUTRAL) return ChooseNeutral(candidates);
    const auto exact = std::find_if(candidates.begin(), candidates.end(),
                                    [language](HRSRC entry) { return entry->language == language; });
    if (exact == candidates.end()) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return nullptr;
    }
    return *exact;
}

// The resource when it belongs to the module, else nullptr with the error.
HRSRC Checked(HMODULE handle, HRSRC resource) {
    const ModuleObject* module = posix::ResolveModule(handle);
    if (module == nullptr) return nullptr;
    if (!module->Owns(resource)) {
        SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return resource;
}

}  // namespace

HMODULE posix::LoadLibraryAsData(const wchar_t* path) {
    const auto host = posix::ToHostPath(path);
    if (host.error != ERROR_SUCCESS) {
        SetLastError(host.error == ERROR_PATH_NOT_FOUND ? ERROR_FILE_NOT_FOUND : host.error);
        return nullptr;
    }
    DWORD error = ERROR_SUCCESS;
    auto module = ModuleObject::Open(host.path, &error);
    if (module == nullptr) {
        SetLastError(error);
        return nullptr;
    }
    return posix::RegisterModule(std::move(module));
}

bool FreeLibrary(HMODULE module) {
    if (module == nullptr || !posix::ReleaseModule(module)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return true;
}

DWORD GetModuleFileNameW(HMODULE handle, wchar_t* buffer, DWORD size) {
    const ModuleObject* module = posix::ResolveModule(handle);
    if (module == nullptr) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    if (buffer == nullptr && size > 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::wstring path = module->WindowsPath();
    if (path.size() < size) {
        std::copy(path.begin(), path.end(), buffer);
        buffer[path.size()] = L'\0';
        return static_cast<DWORD>(path.size());
    }
    // Cut to the buffer, still terminated, as current systems do.
    if (size > 0) {
        std::copy_n(path.begin(), size - 1, buffer);
        buffer[size - 1] = L'\0';
    }
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
}

HRSRC FindResourceExW(HMODULE handle, const ResourceName& type, const ResourceName& name, LANGID language) {
    const ModuleObject* module = posix::ResolveModule(handle);
    if (module == nullptr) return nullptr;
    if (faults::ShouldFail(faults::Operation::ResourceFind, module->WindowsPath())) return nullptr;
    return Find(*module, type, name, language);
}

HRSRC FindResourceW(HMODULE module, const ResourceName& name, const ResourceName& type) {
    return FindResourceExW(module, type, name, LANG_NEUTRAL);
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    const HRSRC checked = Checked(module, resource);
    return checked == nullptr ? 0 : static_cast<DWORD>(checked->data.size());
}

const void* LoadResource(HMODULE module, HRSRC resource) {
    const HRSRC checked = Checked(module, resource);
    return checked == nullptr ? nullptr : checked->data.data();
}

std::span<const std::byte> ResourceBytes(HMODULE module, HRSRC resource) {
    const HRSRC checked = Checked(module, resource);
    return checked == nullptr ? std::span<const std::byte>() : checked->data;
}

}  // namespace platform
