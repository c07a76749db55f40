#include "platform/posix/module_system.h"

#include <array>
#include <atomic>
#include <mutex>
#include <span>
#include <string>

#include "platform/posix/machine.h"
#include "platform/posix/resources_module.h"
#include "platform/posix/system_modules.h"
#include "platform/text.h"

namespace platform::posix {

namespace {

struct SystemLibrary {
    std::wstring_view baseName;
    std::wstring_view fileName;
    std::span<const SystemExport> (*exports)();
    // Every process has kernel32 loaded from its start.
    bool alwaysLoaded;
};

constexpr std::array<SystemLibrary, 3> kLibraries{{
    {L"advapi32", L"advapi32.dll", Advapi32Functions, false},
    {L"comctl32", L"comctl32.dll", Comctl32Exports, false},
    {L"kernel32", L"kernel32.dll", Kernel32Functions, true},
}};

std::atomic<bool> systemLoaded{false};

// The name without ".dll"; empty for a path.
std::wstring_view BaseName(std::wstring_view name) {
    if (name.find_first_of(L"\\/:") != std::wstring_view::npos) return {};
    if (name.size() > 4 && EqualsIgnoreCase(name.substr(name.size() - 4), L".dll")) name.remove_suffix(4);
    return name;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

HMODULE ModuleFor(std::size_t index) {
    static std::mutex mutex;
    static std::array<HMODULE, kLibraries.size()> modules{};
    std::lock_guard lock(mutex);
    if (modules[index] == nullptr) {
        const auto& library = kLibraries[index];
        modules[index] = RegisterModule(ModuleObject::ForSystem(std::wstring(library.fileName), library.exports()));
    }
    return modules[index];
}

}  // namespace

HMODULE SystemModule(std::wstring_view name, bool load) {
    const std::wstring_view base = BaseName(name);
    for (std::size_t i = 0; i < kLibraries.size(); ++i) {
        if (base.empty() || !EqualsIgnoreCase(base, kLibraries[i].baseName)) continue;
        if (load) systemLoaded = true;
        if (!load && !systemLoaded && !kLibraries[i].alwaysLoaded) return nullptr;
        return ModuleFor(i);
    }
    return nullptr;
}

bool ExportHidden(std::wstring_view moduleName, std::string_view function) {
    const auto setting = GetSetting("system.missing-exports");
    if (!setting) return false;
    const std::wstring_view module = BaseName(moduleName);
    std::string_view items = *setting;
    while (!items.empty()) {
        const auto comma = items.find(',');
        const std::string_view item = Trim(items.substr(0, comma));
        items = comma == std::string_view::npos ? std::string_view{} : items.substr(comma + 1);
        const auto bang = item.find('!');
        if (bang == std::string_view::npos) continue;
        const std::wstring listed = Utf8ToWide(Trim(item.substr(0, bang)));
        if (Trim(item.substr(bang + 1)) == function && EqualsIgnoreCase(BaseName(listed), module)) {
            return true;
        }
    }
    return false;
}

}  // namespace platform::posix
