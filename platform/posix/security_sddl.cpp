// The DACL of a descriptor in the security descriptor string format:
// "D:" with P (protected), AR (auto-inherit requested), AI (auto-inherited),
// then each ACE as "(type;flags;rights;;;account)". Rights are one of the
// composite abbreviations when the mask equals it, else the one-bit
// abbreviations from the lowest bit up, else hexadecimal; accounts are their
// two-letter alias when they have one, else the SID's "S-1-..." text.

#include <cstdio>
#include <string>

#include "platform/posix/security_internal.h"
#include "platform/security.h"

namespace platform::posix::security {

namespace {

struct Name {
    DWORD value;
    const char* text;
};

constexpr Name kCompositeRights[] = {
    {0x001F01FF, "FA"}, {0x00120089, "FR"}, {0x00120116, "FW"}, {0x001200A0, "FX"},
    {0x000F003F, "KA"}, {0x00020019, "KR"}, {0x00020006, "KW"},
};

constexpr Name kRightBits[] = {
    {0x00000001, "CC"}, {0x00000002, "DC"}, {0x00000004, "LC"}, {0x00000008, "SW"}, {0x00000010, "RP"},
    {0x00000020, "WP"}, {0x00000040, "DT"}, {0x00000080, "LO"}, {0x00000100, "CR"}, {0x00010000, "SD"},
    {0x00020000, "RC"}, {0x00040000, "WD"}, {0x00080000, "WO"}, {0x10000000, "GA"}, {0x20000000, "GX"},
    {0x40000000, "GW"}, {0x80000000, "GR"},
};

constexpr Name kAceFlags[] = {
    {0x01, "OI"}, {0x02, "CI"}, {0x04, "NP"}, {0x08, "IO"}, {0x10, "ID"}, {0x40, "SA"}, {0x80, "FA"},
};

constexpr Name kAceTypes[] = {{0, "A"}, {1, "D"}, {2, "AU"}, {3, "AL"}};

std::string Hex(DWORD value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(value));
    return buffer;
}

std::string Rights(DWORD mask) {
    for (const auto& composite : kCompositeRights) {
        if (composite.value == mask) return composite.text;
    }
    std::string text;
    DWORD rest = mask;
    for (const auto& bit : kRightBits) {
        if ((rest & bit.value) == 0) continue;
        text += bit.text;
        rest &= ~bit.value;
    }
    return rest == 0 && mask != 0 ? text : Hex(mask);
}

std::string Flags(BYTE flags) {
    std::string text;
    for (const auto& flag : kAceFlags) {
        if ((flags & flag.value) != 0) text += flag.text;
    }
    return text;
}

std::string Account(std::span<const BYTE> sid) {
    const std::string_view alias = AliasOfSid(sid);
    if (!alias.empty()) return std::string(alias);
    const std::wstring text = SidToString(sid.data());
    return std::string(text.begin(), text.end());
}

std::string AceText(std::span<const BYTE> ace) {
    std::string type = Hex(ace[0]);
    for (const auto& known : kAceTypes) {
        if (known.value == ace[0]) type = known.text;
    }
    if (!HasMaskAndSid(ace[0])) return "(" + type + ";" + Flags(ace[1]) + ";;;;)";
    return "(" + type + ";" + Flags(ace[1]) + ";" + Rights(ReadDword(ace.data() + 4)) + ";;;" +
           Account(AceSid(ace)) + ")";
}

}  // namespace

}  // namespace platform::posix::security

namespace platform {

using namespace posix::security;

std::wstring DaclToSddl(PSECURITY_DESCRIPTOR descriptor) {
    DWORD error = 0;
    const auto parts = ReadDescriptor(descriptor, &error);
    if (!parts || !parts->daclPresent()) return {};
    std::string text = "D:";
    if ((parts->control & SE_DACL_PROTECTED) != 0) text += "P";
    if ((parts->control & SE_DACL_AUTO_INHERIT_REQ) != 0) text += "AR";
    if ((parts->control & SE_DACL_AUTO_INHERITED) != 0) text += "AI";
    if (!parts->dacl) {
        text += "NO_ACCESS_CONTROL";
    } else {
        for (const auto& ace : AcesOf(*parts->dacl)) text += AceText(ace);
    }
    return std::wstring(text.begin(), text.end());
}

}  // namespace platform
