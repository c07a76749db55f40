// Finding resources in modules and handing their bytes out in place.
#include <cstdint>
#include <string>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/resources.h"
#include "platform/win32/resources_module.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

::HMODULE Native(HMODULE module) { return reinterpret_cast<::HMODULE>(module); }
// The layer's resource handle is the system's, bit for bit.
::HRSRC Native(HRSRC resource) { return reinterpret_cast<::HRSRC>(const_cast<ResourceEntry*>(resource)); }
HRSRC Ours(::HRSRC resource) { return reinterpret_cast<HRSRC>(resource); }

// A number as MAKEINTRESOURCE passes it, or the text.
const wchar_t* SystemName(const ResourceName& name) {
    return name.IsNumber() ? MAKEINTRESOURCEW(name.id) : name.name.c_str();
}

// Where the module's mapping begins: the handle without the marks the
// system sets on files mapped for their resources.
const void* MappingBase(HMODULE module) {
    if (module == nullptr) return ::GetModuleHandleW(nullptr);
    return reinterpret_cast<const void*>(reinterpret_cast<std::uintptr_t>(module) & ~std::uintptr_t{3});
}

// The resource when it lies in the module's own mapping, else nullptr with
// the error: the system would take a resource of another module as given.
HRSRC Checked(HMODULE module, HRSRC resource) {
    if (!win32::IsLoadedModule(module)) return nullptr;
    ::MEMORY_BASIC_INFORMATION region{};
    if (resource == nullptr || ::VirtualQuery(resource, &region, sizeof region) == 0 ||
        region.AllocationBase != MappingBase(module)) {
        ::SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
        return nullptr;
    }
    return resource;
}

}  // namespace

HRSRC FindResourceExW(HMODULE module, const ResourceName& type, const ResourceName& name, LANGID language) {
    if (!win32::IsLoadedModule(module)) return nullptr;
    if (faults::ShouldFail(faults::Operation::ResourceFind, win32::ModuleFilePath(module))) return nullptr;
    return Ours(::FindResourceExW(Native(module), SystemName(type), SystemName(name), language));
}

HRSRC FindResourceW(HMODULE module, const ResourceName& name, const ResourceName& type) {
    return FindResourceExW(module, type, name, LANG_NEUTRAL);
}

DWORD SizeofResource(HMODULE module, HRSRC resource) {
    const HRSRC checked = Checked(module, resource);
    return checked == nullptr ? 0 : ::SizeofResource(Native(module), Native(checked));
}

const void* LoadResource(HMODULE module, HRSRC resource) {
    const HRSRC checked = Checked(module, resource);
    if (checked == nullptr) return nullptr;
    // The "global" the system returns is the address of the bytes.
    const ::HGLOBAL loaded = ::LoadResource(Native(module), Native(checked));
    return loaded == nullptr ? nullptr : ::LockResource(loaded);
}

std::span<const std::byte> ResourceBytes(HMODULE module, HRSRC resource) {
    const void* bytes = LoadResource(module, resource);
    if (bytes == nullptr) return {};
    return {static_cast<const std::byte*>(bytes), SizeofResource(module, resource)};
}

}  // namespace platform
