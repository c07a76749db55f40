#include "app/trusted_file.h"

#include <cstdint>
#include <vector>

#include "app/accounts.h"
#include "app/advapi.h"
#include "platform/file.h"
#include "platform/file_owners.h"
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

bool OwnerIsTrustee(std::vector<std::uint8_t> descriptor, const Trustees& trustees) {
    platform::PSID owner = nullptr;
    bool defaulted = false;
    auto* getOwner = RequireAdvapiFunction<decltype(platform::GetSecurityDescriptorOwner)>("GetSecurityDescriptorOwner");
    if (!getOwner(descriptor.data(), &owner, &defaulted)) RaiseLastError();
    return owner != nullptr && trustees.Contains(owner);
}

// The owner is a trustee, and no entry gives anyone else a forbidden right.
// Raises SecurityError when the descriptor cannot be read.
bool PassesRule(const std::wstring& path, DWORD forbidden) {
    std::vector<std::uint8_t> descriptor = ReadSecurity(path);
    const Trustees trustees;
    if (!OwnerIsTrustee(descriptor, trustees)) return false;

    bool defaulted = false;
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

bool IsOwnedByTrustee(const std::wstring& path) {
    bool owned = false;
    return SucceedsWithoutSecurityError([&] { owned = OwnerIsTrustee(ReadSecurity(path), Trustees()); }) && owned;
}

bool HasFixedAncestors(const std::wstring& path) {
    const platform::PathElements elements = platform::SplitPath(path);
    // From the top down, so that each folder checked stays where it is.
    for (std::size_t depth = 1; depth < elements.names.size(); ++depth) {
        platform::PathElements above = elements;
        above.names.resize(depth);
        const std::wstring folder = platform::JoinElements(above);
        // Nothing below a missing folder exists either; whoever makes them
        // decides their lists.
        if (platform::GetFileAttributesW(folder.c_str()) == platform::INVALID_FILE_ATTRIBUTES) return true;
        if (!Passes(folder, kAncestorRule)) return false;
    }
    return true;
}

bool IsTrustedFolder(const std::wstring& path) {
    return HasFixedAncestors(path) && IsAdministratorsOnly(path, true);
}

bool IsTrustedFile(const std::wstring& path) {
    platform::PathElements folder = platform::SplitPath(path);
    if (folder.names.empty()) return false;
    folder.names.pop_back();
    // Once nothing on the way can be moved and the folder changed by no one
    // else, the name leads to the same file from its check until its read.
    return IsTrustedFolder(platform::JoinElements(folder)) && IsAdministratorsOnly(path, false);
}

bool IsTrustedInstallationFile(const std::wstring& path) {
    if (platform::FileOwnersAreKept()) return IsTrustedFile(path);
    return platform::GetFileAttributesW(path.c_str()) != platform::INVALID_FILE_ATTRIBUTES;
}

}  // namespace app
