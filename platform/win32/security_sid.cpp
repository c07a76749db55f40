// SIDs: the system's own binary form, so the layer's pointers pass straight
// through; only the text form is built here, to read exactly as the layer's
// ("S-1-5-32-545", a large authority in upper-case hexadecimal).

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/error.h"
#include "platform/security.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

static_assert(sizeof(SID_IDENTIFIER_AUTHORITY) == sizeof(::SID_IDENTIFIER_AUTHORITY));

::PSID Native(const void* sid) { return const_cast<void*>(sid); }

// The authority as a number when it fits in 32 bits, else as 12 hexadecimal
// digits after "0x".
std::wstring AuthorityText(const ::SID_IDENTIFIER_AUTHORITY& authority) {
    const BYTE* value = authority.Value;
    if (value[0] == 0 && value[1] == 0) {
        const unsigned long number = (static_cast<unsigned long>(value[2]) << 24) |
                                     (static_cast<unsigned long>(value[3]) << 16) |
                                     (static_cast<unsigned long>(value[4]) << 8) | value[5];
        return std::to_wstring(number);
    }
    constexpr wchar_t kDigits[] = L"0123456789ABCDEF";
    std::wstring text = L"0x";
    for (int i = 0; i < 6; ++i) {
        text += kDigits[value[i] >> 4];
        text += kDigits[value[i] & 0xF];
    }
    return text;
}

}  // namespace

bool AllocateAndInitializeSid(const SID_IDENTIFIER_AUTHORITY* authority, BYTE subAuthorityCount, DWORD sub0,
                              DWORD sub1, DWORD sub2, DWORD sub3, DWORD sub4, DWORD sub5, DWORD sub6, DWORD sub7,
                              PSID* sid) {
    if (authority == nullptr || sid == nullptr) {
        ::SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    ::SID_IDENTIFIER_AUTHORITY native{};
    std::copy(std::begin(authority->Value), std::end(authority->Value), std::begin(native.Value));
    ::PSID made = nullptr;
    if (!::AllocateAndInitializeSid(&native, subAuthorityCount, sub0, sub1, sub2, sub3, sub4, sub5, sub6, sub7,
                                    &made)) {
        return false;
    }
    *sid = made;
    return true;
}

void* FreeSid(PSID sid) { return sid == nullptr ? nullptr : ::FreeSid(sid); }

bool IsValidSid(const void* sid) { return sid != nullptr && ::IsValidSid(Native(sid)) != FALSE; }

// The system leaves the length of an invalid SID undefined; the layer says 0.
DWORD GetLengthSid(const void* sid) { return IsValidSid(sid) ? ::GetLengthSid(Native(sid)) : 0; }

// The system leaves the result for an invalid SID undefined; the layer
// refuses it. Valid SIDs that differ give ERROR_SUCCESS, so that a caller
// can tell "not equal" from "not comparable".
bool EqualSid(const void* a, const void* b) {
    if (!IsValidSid(a) || !IsValidSid(b)) {
        ::SetLastError(ERROR_INVALID_SID);
        return false;
    }
    const bool equal = ::EqualSid(Native(a), Native(b)) != FALSE;
    ::SetLastError(ERROR_SUCCESS);
    return equal;
}

std::wstring SidToString(const void* sid) {
    if (!IsValidSid(sid)) return {};
    const ::PSID native = Native(sid);
    std::wstring text = L"S-1-" + AuthorityText(*::GetSidIdentifierAuthority(native));
    const ::UCHAR count = *::GetSidSubAuthorityCount(native);
    for (::DWORD i = 0; i < count; ++i) text += L'-' + std::to_wstring(*::GetSidSubAuthority(native, i));
    return text;
}

}  // namespace platform
