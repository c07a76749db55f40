#include "platform/sddl_text.h"

#include <cstdio>

namespace platform {

namespace {

struct Name {
    DWORD value;
    const wchar_t* text;
};

constexpr Name kCompositeRights[] = {
    {0x001F01FF, L"FA"}, {0x00120089, L"FR"}, {0x00120116, L"FW"}, {0x001200A0, L"FX"},
    {0x000F003F, L"KA"}, {0x00020019, L"KR"}, {0x00020006, L"KW"},
};

constexpr Name kRightBits[] = {
    {0x00000001, L"CC"}, {0x00000002, L"DC"}, {0x00000004, L"LC"}, {0x00000008, L"SW"}, {0x00000010, L"RP"},
    {0x00000020, L"WP"}, {0x00000040, L"DT"}, {0x00000080, L"LO"}, {0x00000100, L"CR"}, {0x00010000, L"SD"},
    {0x00020000, L"RC"}, {0x00040000, L"WD"}, {0x00080000, L"WO"}, {0x10000000, L"GA"}, {0x20000000, L"GX"},
    {0x40000000, L"GW"}, {0x80000000, L"GR"},
};

constexpr Name kAceFlags[] = {
    {0x01, L"OI"}, {0x02, L"CI"}, {0x04, L"NP"}, {0x08, L"IO"}, {0x10, L"ID"}, {0x40, L"SA"}, {0x80, L"FA"},
};

constexpr Name kAceTypes[] = {{0, L"A"}, {1, L"D"}, {2, L"AU"}, {3, L"AL"}};

// The well-known accounts that have an alias, by their SID's text.
struct Alias {
    const wchar_t* sid;
    const wchar_t* alias;
};

constexpr Alias kAliases[] = {
    {L"S-1-1-0", L"WD"},      {L"S-1-3-0", L"CO"},      {L"S-1-3-1", L"CG"},      {L"S-1-3-4", L"OW"},
    {L"S-1-5-2", L"NU"},      {L"S-1-5-4", L"IU"},      {L"S-1-5-6", L"SU"},      {L"S-1-5-7", L"AN"},
    {L"S-1-5-9", L"ED"},      {L"S-1-5-10", L"PS"},     {L"S-1-5-11", L"AU"},     {L"S-1-5-12", L"RC"},
    {L"S-1-5-18", L"SY"},     {L"S-1-5-19", L"LS"},     {L"S-1-5-20", L"NS"},     {L"S-1-5-32-544", L"BA"},
    {L"S-1-5-32-545", L"BU"}, {L"S-1-5-32-546", L"BG"}, {L"S-1-5-32-547", L"PU"}, {L"S-1-15-2-1", L"AC"},
};

// Allowed, denied, audit and alarm ACEs: header, mask, then the SID.
constexpr BYTE kLastTypeWithSid = 3;
constexpr std::size_t kAceMaskOffset = 4;
constexpr std::size_t kAceSidOffset = 8;

std::wstring Hex(DWORD value) {
    wchar_t buffer[16];
    std::swprintf(buffer, std::size(buffer), L"0x%x", static_cast<unsigned>(value));
    return buffer;
}

std::wstring Rights(DWORD mask) {
    for (const auto& composite : kCompositeRights) {
        if (composite.value == mask) return composite.text;
    }
    std::wstring text;
    DWORD rest = mask;
    for (const auto& bit : kRightBits) {
        if ((rest & bit.value) == 0) continue;
        text += bit.text;
        rest &= ~bit.value;
    }
    return rest == 0 && mask != 0 ? text : Hex(mask);
}

std::wstring Flags(BYTE flags) {
    std::wstring text;
    for (const auto& flag : kAceFlags) {
        if ((flags & flag.value) != 0) text += flag.text;
    }
    return text;
}

std::wstring Account(const BYTE* sid) {
    const std::wstring text = SidToString(sid);
    for (const auto& known : kAliases) {
        if (text == known.sid) return known.alias;
    }
    return text;
}

std::wstring AceText(std::span<const BYTE> ace) {
    if (ace.size() < 2) return {};
    std::wstring type = Hex(ace[0]);
    for (const auto& known : kAceTypes) {
        if (known.value == ace[0]) type = known.text;
    }
    if (ace[0] > kLastTypeWithSid || ace.size() <= kAceSidOffset) return L"(" + type + L";" + Flags(ace[1]) + L";;;;)";
    const DWORD mask = static_cast<DWORD>(ace[kAceMaskOffset]) | (static_cast<DWORD>(ace[kAceMaskOffset + 1]) << 8) |
                       (static_cast<DWORD>(ace[kAceMaskOffset + 2]) << 16) |
                       (static_cast<DWORD>(ace[kAceMaskOffset + 3]) << 24);
    return L"(" + type + L";" + Flags(ace[1]) + L";" + Rights(mask) + L";;;" + Account(ace.data() + kAceSidOffset) +
           L")";
}

}  // namespace

std::wstring SddlOfDacl(SECURITY_DESCRIPTOR_CONTROL control,
                        const std::optional<std::vector<std::span<const BYTE>>>& aces) {
    std::wstring text = L"D:";
    if ((control & SE_DACL_PROTECTED) != 0) text += L"P";
    if ((control & SE_DACL_AUTO_INHERIT_REQ) != 0) text += L"AR";
    if ((control & SE_DACL_AUTO_INHERITED) != 0) text += L"AI";
    if (!aces) return text + L"NO_ACCESS_CONTROL";
    for (const auto& ace : *aces) text += AceText(ace);
    return text;
}

}  // namespace platform
