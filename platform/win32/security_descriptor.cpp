// Security descriptors: the layer's absolute layout (header, then pointers)
// and self-relative layout are the system's, so descriptors pass straight
// through; the layer's bool results are carried over from the system's BOOLs.

#include "platform/error.h"
#include "platform/security.h"
#include "platform/win32/windows_api.h"

namespace platform {

namespace {

// SECURITY_DESCRIPTOR_MIN_LENGTH sets the layer's room for a descriptor, so a buffer sized by it
// can hold what InitializeSecurityDescriptor writes.
static_assert(sizeof(::SECURITY_DESCRIPTOR) <= SECURITY_DESCRIPTOR_MIN_LENGTH,
              "the layer's room for a descriptor must hold the system's");
// The control words must have the same width, or the bits copied out in
// GetSecurityDescriptorControl could be cut short.
static_assert(sizeof(SECURITY_DESCRIPTOR_CONTROL) == sizeof(::SECURITY_DESCRIPTOR_CONTROL));

bool Fail(DWORD error) {
    ::SetLastError(error);
    return false;
}

}  // namespace

bool InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision) {
    if (descriptor == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    return ::InitializeSecurityDescriptor(descriptor, revision) != FALSE;
}

bool SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, bool present, PACL dacl, bool defaulted) {
    if (descriptor == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    // The bools become TRUE or FALSE, and the DACL is reinterpreted because the ACL layouts match
    // (security_acl.cpp).
    return ::SetSecurityDescriptorDacl(descriptor, present ? TRUE : FALSE, reinterpret_cast<::PACL>(dacl),
                                       defaulted ? TRUE : FALSE) != FALSE;
}

// Without a DACL the list and defaulted results are left as they were.
bool GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, bool* present, PACL* dacl, bool* defaulted) {
    if (descriptor == nullptr || present == nullptr || dacl == nullptr || defaulted == nullptr) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    ::BOOL isPresent = FALSE;
    ::BOOL isDefaulted = FALSE;
    ::PACL list = nullptr;
    // If the system call fails, false is returned with the system's last error, and none of the
    // outputs are written.
    if (!::GetSecurityDescriptorDacl(descriptor, &isPresent, &list, &isDefaulted)) return false;
    *present = isPresent != FALSE;
    if (*present) {
        *dacl = reinterpret_cast<PACL>(list);
        *defaulted = isDefaulted != FALSE;
    }
    return true;
}

bool SetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID owner, bool defaulted) {
    if (descriptor == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    return ::SetSecurityDescriptorOwner(descriptor, owner, defaulted ? TRUE : FALSE) != FALSE;
}

bool GetSecurityDescriptorOwner(PSECURITY_DESCRIPTOR descriptor, PSID* owner, bool* defaulted) {
    if (descriptor == nullptr || owner == nullptr || defaulted == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    ::PSID sid = nullptr;
    ::BOOL isDefaulted = FALSE;
    // Both outputs are written only after the system succeeds; on failure they keep their old
    // values.
    if (!::GetSecurityDescriptorOwner(descriptor, &sid, &isDefaulted)) return false;
    *owner = sid;
    *defaulted = isDefaulted != FALSE;
    return true;
}

bool GetSecurityDescriptorControl(PSECURITY_DESCRIPTOR descriptor, SECURITY_DESCRIPTOR_CONTROL* control,
                                  DWORD* revision) {
    if (descriptor == nullptr || control == nullptr || revision == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    ::SECURITY_DESCRIPTOR_CONTROL bits = 0;
    ::DWORD number = 0;
    // Both outputs are written even when the call fails, so a caller must check the result before
    // trusting them.
    const bool done = ::GetSecurityDescriptorControl(descriptor, &bits, &number) != FALSE;
    *control = bits;
    *revision = number;
    return done;
}

bool SetSecurityDescriptorControl(PSECURITY_DESCRIPTOR descriptor, SECURITY_DESCRIPTOR_CONTROL mask,
                                  SECURITY_DESCRIPTOR_CONTROL bits) {
    // The mask selects which control bits change, and bits gives their new values; both go to the
    // system unchecked.
    if (descriptor == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    return ::SetSecurityDescriptorControl(descriptor, mask, bits) != FALSE;
}

}  // namespace platform
