// SIDs in their binary form: revision 1, sub-authority count, a 6-byte
// big-endian authority, then the sub-authorities as little-endian DWORDs.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "platform/error.h"
#include "platform/posix/security_internal.h"
#include "platform/security.h"

namespace platform::posix::security {

namespace {

// The account abbreviations of the security descriptor string format, and
// their SIDs in the same order.
constexpr const char* kAliasNames[] = {"WD", "CO", "CG", "OW", "NU", "IU", "SU", "AN", "ED", "PS",
                                       "AU", "RC", "SY", "LS", "NS", "BA", "BU", "BG", "PU", "AC"};

const std::vector<Bytes>& AliasSids() {
    static const std::vector<Bytes> sids{
        MakeSid(1, {0}),        MakeSid(3, {0}),        MakeSid(3, {1}),        MakeSid(3, {4}),
        MakeSid(5, {2}),        MakeSid(5, {4}),        MakeSid(5, {6}),        MakeSid(5, {7}),
        MakeSid(5, {9}),        MakeSid(5, {10}),       MakeSid(5, {11}),       MakeSid(5, {12}),
        MakeSid(5, {18}),       MakeSid(5, {19}),       MakeSid(5, {20}),       MakeSid(5, {32, 544}),
        MakeSid(5, {32, 545}),  MakeSid(5, {32, 546}),  MakeSid(5, {32, 547}),  MakeSid(15, {2, 1}),
    };
    return sids;
}

}  // namespace

std::size_t SidLength(const BYTE* sid, std::size_t available) {
    if (sid == nullptr || available < 8) return 0;
    if (sid[0] != kSidRevision || sid[1] > kMaxSubAuthorities) return 0;
    const std::size_t length = 8 + 4 * static_cast<std::size_t>(sid[1]);
    return length <= available ? length : 0;
}

Bytes MakeSid(BYTE authority, std::initializer_list<DWORD> subAuthorities) {
    Bytes sid(8 + 4 * subAuthorities.size(), 0);
    sid[0] = kSidRevision;
    sid[1] = static_cast<BYTE>(subAuthorities.size());
    sid[7] = authority;
    std::size_t offset = 8;
    for (DWORD sub : subAuthorities) {
        WriteDword(sid.data() + offset, sub);
        offset += 4;
    }
    return sid;
}

Bytes SidOfAlias(std::string_view alias) {
    for (std::size_t i = 0; i < std::size(kAliasNames); ++i) {
        if (alias == kAliasNames[i]) return AliasSids()[i];
    }
    return {};
}

std::string_view AliasOfSid(std::span<const BYTE> sid) {
    const auto& sids = AliasSids();
    for (std::size_t i = 0; i < sids.size(); ++i) {
        if (sids[i].size() == sid.size() && std::equal(sid.begin(), sid.end(), sids[i].begin())) return kAliasNames[i];
    }
    return {};
}

}  // namespace platform::posix::security

namespace platform {

using namespace posix::security;

bool AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE subAuthorityCount, DWORD sub0,
                              DWORD sub1, DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5, DWORD sub6, DWORD sub7,
                              PSID* sid) {
    if (authority == nullptr || sid == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    if (subAuthorityCount > 8) {
        SetLastError(ERROR_INVALID_SID);
        return false;
    }
    const DWORD subs[8] = {sub0, sub1, sub2, sub3, sub4, sub5, sub6, sub7};
    const std::size_t length = 8 + 4 * static_cast<std::size_t>(subAuthorityCount);
    auto* bytes = static_cast<BYTE*>(std::malloc(length));
    if (bytes == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    bytes[0] = kSidRevision;
    bytes[1] = subAuthorityCount;
    std::memcpy(bytes + 2, authority->Value, 6);
    for (std::size_t i = 0; i < subAuthorityCount; ++i) WriteDword(bytes + 8 + 4 * i, subs[i]);
    *sid = bytes;
    SetLastError(ERROR_SUCCESS);
    return true;
}

void* FreeSid(PSID sid) {
    std::free(sid);
    return nullptr;
}

bool IsValidSid(const void* sid) { return SidLength(static_cast<const BYTE*>(sid), kUnbounded) != 0; }

DWORD GetLengthSid(const void* sid) {
    return static_cast<DWORD>(SidLength(static_cast<const BYTE*>(sid), kUnbounded));
}

bool EqualSid(const void* a, const void* b) {
    const std::size_t lengthA = SidLength(static_cast<const BYTE*>(a), kUnbounded);
    const std::size_t lengthB = SidLength(static_cast<const BYTE*>(b), kUnbounded);
    if (lengthA == 0 || lengthB == 0) {
        SetLastError(ERROR_INVALID_SID);
        return false;
    }
    SetLastError(ERROR_SUCCESS);
    return lengthA == lengthB && std::memcmp(a, b, lengthA) == 0;
}

std::wstring SidToString(const void* sid) {
    const auto* bytes = static_cast<const BYTE*>(sid);
    if (SidLength(bytes, kUnbounded) == 0) return {};
    std::string text = "S-1-";
    char buffer[32];
    if (bytes[2] == 0 && bytes[3] == 0) {
        const unsigned long authority = (static_cast<unsigned long>(bytes[4]) << 24) |
                                        (static_cast<unsigned long>(bytes[5]) << 16) |
                                        (static_cast<unsigned long>(bytes[6]) << 8) | bytes[7];
        std::snprintf(buffer, sizeof buffer, "%lu", authority);
    } else {
        std::snprintf(buffer, sizeof buffer, "0x%02X%02X%02X%02X%02X%02X", bytes[2], bytes[3], bytes[4], bytes[5],
                      bytes[6], bytes[7]);
    }
    text += buffer;
    for (std::size_t i = 0; i < bytes[1]; ++i) {
        std::snprintf(buffer, sizeof buffer, "-%lu", static_cast<unsigned long>(ReadDword(bytes + 8 + 4 * i)));
        text += buffer;
    }
    return std::wstring(text.begin(), text.end());
}

}  // namespace platform
