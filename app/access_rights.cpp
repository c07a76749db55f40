// Granting the Users group access to a file or folder through the security
// functions of advapi32: a new DACL is built from the old one in canonical
// order (explicit entries, the new entry, inherited entries), leaving out
// every entry Users had, and written back with the old DACL's inheritance
// state. An object with a NULL DACL (open to everyone) gets Everyone's full
// access as an explicit entry before the Users entry.

#include "app/access_rights.h"

#include <array>
#include <cstddef>
#include <new>
#include <vector>

#include "app/accounts.h"
#include "app/advapi.h"
#include "platform/error.h"

namespace app {

namespace {

using platform::BYTE;
using platform::DWORD;

// An access-allowed entry is its header and mask, then the SID.
constexpr DWORD kAllowedEntryHeader = 8;
// What everyone keeps of an object that had a NULL DACL.
constexpr DWORD kEveryoneAccess = platform::FILE_ALL_ACCESS;

template <class Function>
Function* Require(const char* name) {
    return app::RequireAdvapiFunction<Function>(name);
}

// The object's descriptor with its DACL only, self-relative.
std::vector<BYTE> ReadDaclDescriptor(const std::wstring& path) {
    auto* getFileSecurity = Require<decltype(platform::GetFileSecurityW)>("GetFileSecurityW");
    DWORD needed = 0;
    if (!getFileSecurity(path.c_str(), platform::DACL_SECURITY_INFORMATION, nullptr, 0, &needed) &&
        platform::GetLastError() != platform::ERROR_INSUFFICIENT_BUFFER) {
        app::RaiseLastError();
    }
    std::vector<BYTE> descriptor(needed);
    if (!getFileSecurity(path.c_str(), platform::DACL_SECURITY_INFORMATION, descriptor.data(), needed, &needed)) {
        app::RaiseLastError();
    }
    return descriptor;
}

// The old DACL (nullptr when absent or null) and its size information.
struct OldDacl {
    platform::PACL acl = nullptr;
    platform::ACL_SIZE_INFORMATION size{0, sizeof(platform::ACL), 0};
};

OldDacl ReadOldDacl(std::vector<BYTE>& descriptor) {
    auto* getDacl = Require<decltype(platform::GetSecurityDescriptorDacl)>("GetSecurityDescriptorDacl");
    auto* getAclInformation = Require<decltype(platform::GetAclInformation)>("GetAclInformation");
    OldDacl old;
    bool present = false;
    bool defaulted = false;
    if (!getDacl(descriptor.data(), &present, &old.acl, &defaulted)) app::RaiseLastError();
    if (!present) old.acl = nullptr;
    if (old.acl != nullptr &&
        !getAclInformation(old.acl, &old.size, sizeof old.size, platform::AclSizeInformation)) {
        app::RaiseLastError();
    }
    return old;
}

// Builds the new DACL into acl (initialised, with room for the old entries
// and the new ones). everyone is given for a NULL DACL only.
class DaclBuilder {
public:
    DaclBuilder(const OldDacl& old, platform::PSID users, platform::PSID everyone, platform::PACL acl)
        : old_(old), users_(users), everyone_(everyone), acl_(acl),
          getAce_(Require<decltype(platform::GetAce)>("GetAce")),
          addAce_(Require<decltype(platform::AddAce)>("AddAce")),
          equalSid_(Require<decltype(platform::EqualSid)>("EqualSid")) {}

    void Build(DWORD mask, BYTE flags) {
        const DWORD count = old_.acl != nullptr ? old_.size.AceCount : 0;
        const DWORD firstInherited = FirstInherited(count);
        CopyOldEntries(0, firstInherited);
        // A NULL DACL lets everyone in. The new DACL keeps that explicitly,
        // or Users would be the only account left with access to the object.
        if (everyone_ != nullptr) AddAllowedEntry(everyone_, kEveryoneAccess, flags);
        AddAllowedEntry(users_, mask, flags);
        CopyOldEntries(firstInherited, count);
    }

private:
    void* Ace(DWORD index) const {
        void* ace = nullptr;
        if (!getAce_(old_.acl, index, &ace)) app::RaiseLastError();
        return ace;
    }

    static const platform::ACE_HEADER& Header(const void* ace) {
        return *static_cast<const platform::ACE_HEADER*>(ace);
    }

    DWORD FirstInherited(DWORD count) const {
        for (DWORD i = 0; i < count; ++i) {
            if ((Header(Ace(i)).AceFlags & platform::INHERITED_ACE) != 0) return i;
        }
        return count;
    }

    bool IsUsersEntry(void* ace) const {
        const void* sid = static_cast<const BYTE*>(ace) + offsetof(platform::ACCESS_ALLOWED_ACE, SidStart);
        return equalSid_(sid, users_);
    }

    void CopyOldEntries(DWORD from, DWORD to) {
        for (DWORD i = from; i < to; ++i) {
            void* ace = Ace(i);
            if (IsUsersEntry(ace)) continue;
            if (!addAce_(acl_, platform::ACL_REVISION, platform::MAXDWORD, ace, Header(ace).AceSize)) {
                app::RaiseLastError();
            }
        }
    }

    void AddAllowedEntry(platform::PSID sid, DWORD mask, BYTE flags) {
        using AddEx = decltype(platform::AddAccessAllowedAceEx);
        auto* addEx = flags != 0 ? reinterpret_cast<AddEx*>(app::FindAdvapiFunction("AddAccessAllowedAceEx")) : nullptr;
        const bool added = addEx != nullptr
                               ? addEx(acl_, platform::ACL_REVISION, flags, mask, sid)
                               : Require<decltype(platform::AddAccessAllowedAce)>("AddAccessAllowedAce")(
                                     acl_, platform::ACL_REVISION, mask, sid);
        if (!added) app::RaiseLastError();
    }

    const OldDacl& old_;
    platform::PSID users_;
    platform::PSID everyone_;
    platform::PACL acl_;
    decltype(platform::GetAce)* getAce_;
    decltype(platform::AddAce)* addAce_;
    decltype(platform::EqualSid)* equalSid_;
};

// The old DACL's inheritance state carried over: auto-inherited, else
// protected. Skipped when the system cannot set control bits.
void CarryInheritanceState(std::vector<BYTE>& oldDescriptor, platform::PSECURITY_DESCRIPTOR newDescriptor) {
    using SetControl = decltype(platform::SetSecurityDescriptorControl);
    auto* setControl = reinterpret_cast<SetControl*>(app::FindAdvapiFunction("SetSecurityDescriptorControl"));
    if (setControl == nullptr) return;
    auto* getControl = Require<decltype(platform::GetSecurityDescriptorControl)>("GetSecurityDescriptorControl");
    platform::SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!getControl(oldDescriptor.data(), &control, &revision)) app::RaiseLastError();
    constexpr auto autoInherited = static_cast<platform::SECURITY_DESCRIPTOR_CONTROL>(
        platform::SE_DACL_AUTO_INHERIT_REQ | platform::SE_DACL_AUTO_INHERITED);
    bool set = true;
    if ((control & platform::SE_DACL_AUTO_INHERITED) != 0) {
        set = setControl(newDescriptor, autoInherited, autoInherited);
    } else if ((control & platform::SE_DACL_PROTECTED) != 0) {
        set = setControl(newDescriptor, platform::SE_DACL_PROTECTED, platform::SE_DACL_PROTECTED);
    }
    if (!set) app::RaiseLastError();
}

void Grant(const std::wstring& path, DWORD mask, BYTE flags) {
    const app::SidHolder users = app::MakeAccountSid(app::WellKnownAccount::Users);
    std::vector<BYTE> oldDescriptor = ReadDaclDescriptor(path);
    const OldDacl old = ReadOldDacl(oldDescriptor);
    app::SidHolder everyone;
    if (old.acl == nullptr) everyone = app::MakeAccountSid(app::WellKnownAccount::Everyone);

    auto* getLengthSid = Require<decltype(platform::GetLengthSid)>("GetLengthSid");
    DWORD aclLength = old.size.AclBytesInUse + kAllowedEntryHeader + getLengthSid(users.get());
    if (everyone.get() != nullptr) aclLength += kAllowedEntryHeader + getLengthSid(everyone.get());
    std::vector<BYTE> aclBytes(aclLength);
    auto* acl = reinterpret_cast<platform::PACL>(aclBytes.data());
    if (!Require<decltype(platform::InitializeAcl)>("InitializeAcl")(acl, aclLength, platform::ACL_REVISION)) {
        app::RaiseLastError();
    }
    DaclBuilder(old, users.get(), everyone.get(), acl).Build(mask, flags);

    alignas(void*) std::array<BYTE, platform::SECURITY_DESCRIPTOR_MIN_LENGTH> newDescriptor{};
    if (!Require<decltype(platform::InitializeSecurityDescriptor)>("InitializeSecurityDescriptor")(
            newDescriptor.data(), platform::SECURITY_DESCRIPTOR_REVISION) ||
        !Require<decltype(platform::SetSecurityDescriptorDacl)>("SetSecurityDescriptorDacl")(newDescriptor.data(),
                                                                                            true, acl, false)) {
        app::RaiseLastError();
    }
    CarryInheritanceState(oldDescriptor, newDescriptor.data());
    if (!Require<decltype(platform::SetFileSecurityW)>("SetFileSecurityW")(
            path.c_str(), platform::DACL_SECURITY_INFORMATION, newDescriptor.data())) {
        app::RaiseLastError();
    }
}

}  // namespace

bool GrantUsersAccess(const std::wstring& path, platform::DWORD mask, platform::BYTE aceFlags) {
    return app::SucceedsWithoutSecurityError([&] { Grant(path, mask, aceFlags); });
}

}  // namespace app
