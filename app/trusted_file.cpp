#include "app/trusted_file.h"

#include <cstdint>
#include <vector>

#include "app/accounts.h"
#include "app/advapi.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/security.h"

namespace app {

namespace {

using platform::DWORD;

constexpr DWORD kWriteData = 0x0002;    // also: add a file to a folder
constexpr DWORD kAppendData = 0x0004;   // also: add a folder to a folder
constexpr DWORD kDeleteChild = 0x0040;  // delete what a folder holds
constexpr DWORD kGenericWrite = 0x40000000u;
constexpr DWORD kGenericAll = 0x10000000u;

// What no one but the trustees may hold on the file, on its folder, and on
// the folders above (there only what would let a name on the way be
// changed: adding other names is harmless).
constexpr DWORD kListChange = platform::WRITE_DAC | platform::WRITE_OWNER | kGenericAll;
constexpr DWORD kFileRule = kWriteData | kAppendData | platform::DELETE | kListChange | kGenericWrite;
constexpr DWORD kFolderRule = kFileRule | kDeleteChild;
constexpr DWORD kAncestorRule = platform::DELETE | kDeleteChild | kListChange;

// The accounts that may own and change what the elevated run trusts.
class Trustees {
public:
    Trustees() {
        for (const auto account :
             {WellKnownAccount::System, WellKnownAccount::Administrators, WellKnownAccount::TrustedInstaller}) {
            sids_.push_back(MakeAccountSid(account));
        }
    }
    bool Contains(const void* sid) const {
        auto* equal = RequireAdvapiFunction<decltype(platform::EqualSid)>("EqualSid");
        for (const auto& trustee : sids_) {
            if (equal(trustee.get(), sid)) return true;
        }
        return false;
    }

private:
    std::vector<SidHolder> sids_;
};

std::vector<std::uint8_t> ReadSecurity(const std::wstring& path) {
    auto* get = RequireAdvapiFunction<decltype(platform::GetFileSecurityW)>("GetFileSecurityW");
    const DWORD wanted = platform::OWNER_SECURITY_INFORMATION | platform::DACL_SECURITY_INFORMATION;
    DWORD needed = 0;
    get(path.c_str(), wanted, nullptr, 0, &needed);
    if (needed == 0) RaiseLastError();
    std::vector<std::uint8_t> descriptor(needed);
    if (!get(path.c_str(), wanted, descriptor.data(), needed, &needed)) RaiseLastError();
    return descriptor;
}

// The owner is a trustee, and no entry gives anyone else a forbidden right.
// Raises SecurityError when the descriptor cannot be read.
bool PassesRule(const std::wstring& path, DWORD forbidden) {
    std::vector<std::uint8_t> descriptor = ReadSecurity(path);
    const Trustees trustees;
    platform::PSID owner = nullptr;
    bool defaulted = false;
    auto* getOwner = RequireAdvapiFunction<decltype(platform::GetSecurityDescriptorOwner)>("GetSecurityDescriptorOwner");
    if (!getOwner(descriptor.data(), &owner, &defaulted)) RaiseLastError();
    if (owner == nullptr || !trustees.Contains(owner)) return false;

    bool present = false;
    platform::PACL dacl = nullptr;
    auto* getDacl = RequireAdvapiFunction<decltype(platform::GetSecurityDescriptorDacl)>("GetSecurityDescriptorDacl");
    if (!getDacl(descriptor.data(), &present, &dacl, &defaulted)) RaiseLastError();
    // No list at all lets everyone do everything.
    if (!present || dacl == nullptr) return false;
    platform::ACL_SIZE_INFORMATION size{};
    auto* information = RequireAdvapiFunction<decltype(platform::GetAclInformation)>("GetAclInformation");
    if (!information(dacl, &size, sizeof size, platform::AclSizeInformation)) RaiseLastError();
    auto* getAce = RequireAdvapiFunction<decltype(platform::GetAce)>("GetAce");
    for (DWORD i = 0; i < size.AceCount; ++i) {
        void* entry = nullptr;
        if (!getAce(dacl, i, &entry)) RaiseLastError();
        const auto* ace = static_cast<const platform::ACCESS_ALLOWED_ACE*>(entry);
        // Deny entries take rights away; inherit-only ones apply below only.
        if (ace->Header.AceType != platform::ACCESS_ALLOWED_ACE_TYPE) continue;
        if ((ace->Header.AceFlags & platform::INHERIT_ONLY_ACE) != 0) continue;
        if ((ace->Mask & forbidden) != 0 && !trustees.Contains(&ace->SidStart)) return false;
    }
    return true;
}

bool Passes(const std::wstring& path, DWORD forbidden) {
    bool trusted = false;
    return SucceedsWithoutSecurityError([&] { trusted = PassesRule(path, forbidden); }) && trusted;
}

}  // namespace

bool IsAdministratorsOnly(const std::wstring& path, bool folder) {
    return Passes(path, folder ? kFolderRule : kFileRule);
}

bool IsTrustedFile(const std::wstring& path) {
    platform::PathElements elements = platform::SplitPath(path);
    if (elements.names.empty() || !IsAdministratorsOnly(path, false)) return false;
    elements.names.pop_back();
    return IsTrustedFolder(platform::JoinElements(elements));
}

bool IsTrustedFolder(const std::wstring& path) {
    platform::PathElements elements = platform::SplitPath(path);
    if (!IsAdministratorsOnly(path, true)) return false;
    // No folder on the way may be renamed and put back as someone else's
    // between this check and the use; the drive's root never moves.
    while (elements.names.size() > 1) {
        elements.names.pop_back();
        if (!Passes(platform::JoinElements(elements), kAncestorRule)) return false;
    }
    return true;
}

}  // namespace app
