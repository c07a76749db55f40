// The DACL of a descriptor in the layer's security descriptor string format
// (platform/sddl_text.h). The system's own converter names more accounts by
// alias (local and domain accounts among them) and more ACE types, so its
// text is not this form; the DACL's parts are read with the system's calls.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/sddl_text.h"
#include "platform/security.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

// The ACEs of a valid list, in order; nullopt when one cannot be read.
std::optional<std::vector<std::span<const BYTE>>> AcesOf(::PACL dacl) {
    std::vector<std::span<const BYTE>> aces;
    for (::DWORD i = 0; i < dacl->AceCount; ++i) {
        void* ace = nullptr;
        if (!::GetAce(dacl, i, &ace)) return std::nullopt;
        const auto* header = static_cast<const ::ACE_HEADER*>(ace);
        aces.emplace_back(static_cast<const BYTE*>(ace), header->AceSize);
    }
    return aces;
}

}  // namespace

// Empty for a descriptor that is not valid or has no DACL.
std::wstring DaclToSddl(PSECURITY_DESCRIPTOR descriptor) {
    if (descriptor == nullptr || !::IsValidSecurityDescriptor(descriptor)) return {};
    ::SECURITY_DESCRIPTOR_CONTROL control = 0;
    ::DWORD revision = 0;
    if (!::GetSecurityDescriptorControl(descriptor, &control, &revision)) return {};
    ::BOOL present = FALSE;
    ::BOOL defaulted = FALSE;
    ::PACL dacl = nullptr;
    if (!::GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted) || !present) return {};
    if (dacl == nullptr) return SddlOfDacl(control, std::nullopt);
    if (!::IsValidAcl(dacl)) return {};
    const auto aces = AcesOf(dacl);
    return aces ? SddlOfDacl(control, aces) : std::wstring();
}

}  // namespace platform
