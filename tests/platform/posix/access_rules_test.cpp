// Effective rights on the machine: the access check's rules one by one, and
// what the standard user and the administrator may do to the folders of a
// fresh machine, as on a current Windows.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/file.h"
#include "platform/posix/access_check.h"
#include "platform/posix/security_accounts.h"
#include "platform/posix/security_store.h"
#include "platform/security.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace platform;
using namespace platform::posix::security;

constexpr DWORD kModify = 0x001301BF;
constexpr DWORD kReadExecute = 0x001200A9;

// Builds a descriptor whose DACL is both present and protected, so no inherited entries mix in and
// only the given entries decide. The owner defaults to the "SY" alias, so a standard user is never
// the owner and gets no implicit owner rights unless a test passes the user's own SID.
Descriptor WithList(std::vector<Bytes> aces, Bytes owner = SidOfAlias("SY")) {
    Descriptor descriptor;
    descriptor.control = SE_DACL_PRESENT | SE_DACL_PROTECTED;
    descriptor.owner = std::move(owner);
    descriptor.dacl = MakeAcl(ACL_REVISION, aces);
    return descriptor;
}

// The flags byte carries the inheritance bits, such as OBJECT_INHERIT_ACE or INHERIT_ONLY_ACE. The
// default of 0 makes an entry that applies to the object itself.
Bytes Allow(DWORD mask, const Bytes& sid, BYTE flags = 0) { return MakeAce(ACCESS_ALLOWED_ACE_TYPE, flags, mask, sid); }
Bytes Deny(DWORD mask, const Bytes& sid, BYTE flags = 0) { return MakeAce(ACCESS_DENIED_ACE_TYPE, flags, mask, sid); }

class AccessRulesTest : public testing_support::MachineTest {};

// Entries are read in their stored order, and the first one that names a right settles it. A deny
// placed after an allow cannot take back what the allow already granted.
TEST_F(AccessRulesTest, EntriesAreReadInOrderWithDenyBeforeAllowAsStored) {
    const AccessToken user = StandardUserToken();
    const Bytes users = SidOfAlias("BU");
    struct Case {
        const char* name;
        std::vector<Bytes> aces;
        DWORD expected;
    };
    // A worked case: Deny(FILE_GENERIC_WRITE) then Allow(FILE_ALL_ACCESS) gives FILE_ALL_ACCESS &
    // ~FILE_GENERIC_WRITE. The standard user's token holds Administrators ("BA") for deny only. So
    // a BA deny strips DELETE from kModify, while a BA allow grants the user nothing.
    const std::vector<Case> cases{
        {"deny first takes the right away", {Deny(FILE_GENERIC_WRITE, users), Allow(FILE_ALL_ACCESS, users)},
         FILE_ALL_ACCESS & ~FILE_GENERIC_WRITE},
        {"allow first keeps it", {Allow(FILE_ALL_ACCESS, users), Deny(FILE_GENERIC_WRITE, users)}, FILE_ALL_ACCESS},
        {"generic rights are mapped", {Allow(GENERIC_READ, users)}, FILE_GENERIC_READ},
        {"inherit-only entries do not apply",
         {Allow(FILE_ALL_ACCESS, users, OBJECT_INHERIT_ACE | INHERIT_ONLY_ACE), Allow(kReadExecute, users)},
         kReadExecute},
        {"Administrators count for a deny only", {Deny(DELETE, SidOfAlias("BA")), Allow(kModify, users)},
         kModify & ~DELETE},
        {"Administrators grant nothing to the user", {Allow(FILE_ALL_ACCESS, SidOfAlias("BA"))}, 0},
        {"the user's own SID", {Allow(FILE_ALL_ACCESS, user.user)}, FILE_ALL_ACCESS},
        {"an empty list grants nothing", {}, 0},
    };
    // The case name goes into the failure message, so a failing row can be found in the table.
    for (const auto& c : cases) {
        EXPECT_EQ(GrantedRights(WithList(c.aces), user), c.expected) << c.name;
    }
    // The control has SE_DACL_PRESENT set but no dacl is assigned. The result is masked because
    // the granted value may carry bits beyond FILE_ALL_ACCESS.
    Descriptor noList;
    noList.control = SE_DACL_PRESENT;  // a null DACL: everyone may do everything
    EXPECT_EQ(GrantedRights(noList, user) & FILE_ALL_ACCESS, FILE_ALL_ACCESS);
}

// The owner implicitly gets READ_CONTROL | WRITE_DAC, and no deny entry removes them. An OWNER
// RIGHTS ("OW") entry replaces them with exactly what it allows.
TEST_F(AccessRulesTest, TheOwnerMayReadAndChangeTheListUnlessOwnerRightsSayOtherwise) {
    const AccessToken user = StandardUserToken();
    const Bytes owner = user.user;
    // A deny entry does not take the owner's implicit rights away.
    const DWORD denied = GrantedRights(WithList({Deny(FILE_ALL_ACCESS, owner)}, owner), user);
    EXPECT_EQ(denied, READ_CONTROL | WRITE_DAC);
    // An OWNER RIGHTS entry replaces them.
    const DWORD limited = GrantedRights(WithList({Allow(READ_CONTROL, SidOfAlias("OW"))}, owner), user);
    EXPECT_EQ(limited, READ_CONTROL);
    // Someone else's object gives nothing of the kind.
    EXPECT_EQ(GrantedRights(WithList({}, SidOfAlias("BA")), user), 0u);
    // The administrator's objects belong to Administrators.
    EXPECT_EQ(GrantedRights(WithList({}, SidOfAlias("BA")), AdministratorToken()), READ_CONTROL | WRITE_DAC);
}

// Deleting needs either DELETE on the entry itself or FILE_DELETE_CHILD (0x40) on its parent
// folder. The entry here denies DELETE, so only the parent can make deletion possible.
TEST_F(AccessRulesTest, DeleteChildOnTheFolderAllowsDeletingWhatTheEntryItselfRefuses) {
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Shared"));
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Shared\\Locked"));
    const AccessToken user = StandardUserToken();
    // Descriptors are stored in self-relative form against the host path of each folder. AccessOf
    // reads them back from there.
    WriteStored(host(L"C:\\Shared\\Locked"),
                ToSelfRelative(WithList({Deny(DELETE, SidOfAlias("BU")), Allow(kReadExecute, SidOfAlias("BU"))})));
    WriteStored(host(L"C:\\Shared"), ToSelfRelative(WithList({Allow(kReadExecute, SidOfAlias("BU"))})));
    // The parent grants only kReadExecute at this point, and without FILE_DELETE_CHILD deletion is
    // refused.
    EXPECT_FALSE(AccessOf(host(L"C:\\Shared\\Locked"), user).MayDelete());
    WriteStored(host(L"C:\\Shared"),
                ToSelfRelative(WithList({Allow(kReadExecute | 0x40 /*FILE_DELETE_CHILD*/, SidOfAlias("BU"))})));
    const auto access = AccessOf(host(L"C:\\Shared\\Locked"), user);
    // Deletion becomes possible through the parent alone: the entry's own rights still lack
    // DELETE.
    EXPECT_EQ(access.own & DELETE, 0u);
    EXPECT_TRUE(access.MayDelete());
}

// The parent holds a single inherit-only CREATOR OWNER ("CO") entry for GENERIC_ALL.
// InheritedDescriptor turns it into an entry for the owner it is given, and that owner is the
// creating token's default. The generic right then maps to FILE_ALL_ACCESS.
TEST_F(AccessRulesTest, CreatorOwnerBecomesTheCreatorAndTheOwnerIsTheCreatorsDefault) {
    const Descriptor folder = WithList({Allow(GENERIC_ALL, SidOfAlias("CO"), OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE |
                                                                                 INHERIT_ONLY_ACE)});
    const AccessToken user = StandardUserToken();
    const auto mine = InheritedDescriptor(folder, true, user.owner);
    ASSERT_TRUE(mine);
    EXPECT_EQ(*mine->owner, user.user);
    EXPECT_EQ(GrantedRights(*mine, user), FILE_ALL_ACCESS);
    // Passed on to what is made below, still as CREATOR OWNER.
    EXPECT_EQ(GrantedRights(*InheritedDescriptor(*mine, false, SidOfAlias("BA")), user), 0u);
    // The administrator token's default owner is Administrators, so the same folder grants the
    // standard user nothing in this case.
    const auto admins = InheritedDescriptor(folder, true, AdministratorToken().owner);
    EXPECT_EQ(GrantedRights(*admins, user), 0u);
}

// ---- a fresh machine ------------------------------------------------------------------------

// What a token may do, in the words of `machine access`.
std::set<std::string> Words(const EntryAccess& access) {
    // Turns an EntryAccess into the words that this test's tables compare. On folders the data
    // rights read differently: write-data means create-file and append-data means create-folder.
    // "write" is reported only for files.
    std::set<std::string> words;
    // Requires every bit of the right, so a composite mask only counts when it is granted whole.
    const auto has = [&](DWORD right) { return (access.own & right) == right; };
    if (has(kFileReadData)) words.insert("read");
    if (!access.directory && has(kFileWriteData)) words.insert("write");
    if (has(kFileExecute)) words.insert("execute");
    // Goes through MayDelete rather than the DELETE bit, so a delete allowed by the parent's
    // FILE_DELETE_CHILD also counts.
    if (access.MayDelete()) words.insert("delete");
    if (has(WRITE_DAC)) words.insert("write-dac");
    if (access.directory && has(kFileWriteData)) words.insert("create-file");
    if (access.directory && has(kFileAppendData)) words.insert("create-folder");
    return words;
}

// Holds the helpers for the default-access tables. They resolve a Windows path to its host path
// and judge it with a token. The profile path is built from the "user.name" setting.
class DefaultAccessTest : public testing_support::MachineTest {
protected:
    std::wstring profile() const { return L"C:\\Users\\" + Utf8ToWide(*setting("user.name")); }
    // An empty account selects the default standard user; "second" selects another standard user.
    std::set<std::string> user(const std::wstring& path, std::string_view account = {}) const {
        return Words(AccessOf(host(path), StandardUserToken(account)));
    }
    std::set<std::string> admin(const std::wstring& path) const {
        return Words(AccessOf(host(path), AdministratorToken()));
    }
};

using Set = std::set<std::string>;

TEST_F(DefaultAccessTest, TheStandardUserMayChangeOnlyWhatIsTheirs) {
    // Folders the installer makes, as the elevated administrator.
    for (const wchar_t* folder : {L"C:\\Program Files (x86)\\Quillon", L"C:\\ProgramData\\Quillon",
                                  L"C:\\Windows\\Temp\\installer", L"C:\\Tools"}) {
        ASSERT_TRUE(CreateDirectoryW(folder)) << WideToUtf8(folder);
    }
    // The table expects the user to hold full rights on this work folder, including delete and
    // write-dac, the same as on the profile itself.
    ASSERT_TRUE(CreateDirectoryW((profile() + L"\\AppData\\Local\\Temp\\work").c_str()));
    const Set readOnly{"read", "execute"};
    struct Case {
        std::wstring path;
        Set user;
    };
    const std::vector<Case> cases{
        {L"C:\\", {"read", "execute", "create-folder"}},
        {L"C:\\Tools", {"read", "execute", "delete", "create-file", "create-folder"}},
        {L"C:\\Program Files", readOnly},
        {L"C:\\Program Files (x86)", readOnly},
        {L"C:\\Program Files (x86)\\Common Files", readOnly},
        {L"C:\\Program Files (x86)\\Quillon", readOnly},
        {L"C:\\Windows", readOnly},
        {L"C:\\Windows\\System32", readOnly},
        {L"C:\\Windows\\SysWOW64", readOnly},
        {L"C:\\ProgramData", {"read", "execute", "create-file", "create-folder"}},
        {L"C:\\ProgramData\\Quillon", {"read", "execute", "create-file", "create-folder"}},
        {L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs", readOnly},
        {L"C:\\Users", readOnly},
        {L"C:\\Users\\Public\\Desktop", readOnly},
        {L"C:\\Users\\Public\\Documents", {"read", "execute", "create-file", "create-folder"}},
        {L"C:\\Windows\\Temp", {"execute", "create-file", "create-folder"}},
        {L"C:\\Windows\\Temp\\installer", {"execute", "create-file", "create-folder"}},
        {profile(), {"read", "execute", "delete", "write-dac", "create-file", "create-folder"}},
        // The installer's work folder in the user's temp is the user's to take away.
        {profile() + L"\\AppData\\Local\\Temp\\work",
         {"read", "execute", "delete", "write-dac", "create-file", "create-folder"}},
    };
    // The failure message names the path, converted to UTF-8.
    for (const auto& c : cases) EXPECT_EQ(user(c.path), c.user) << WideToUtf8(c.path);
}

// A second standard user gets an empty set in the first user's profile and its temp folder. The
// administrator may modify the system folders but lacks write-dac on them.
TEST_F(DefaultAccessTest, AnotherUserHasNoRightsInTheProfileAndTheAdministratorNoneOnSystemFoldersLists) {
    EXPECT_EQ(user(profile(), "second"), Set{});
    EXPECT_EQ(user(profile() + L"\\AppData\\Local\\Temp", "second"), Set{});
    // The system's own folders: administrators may modify them, but not
    // change their lists, which are TrustedInstaller's.
    const Set modify{"read", "execute", "delete", "create-file", "create-folder"};
    EXPECT_EQ(admin(L"C:\\Program Files (x86)"), modify);
    EXPECT_EQ(admin(L"C:\\Windows\\SysWOW64"), modify);
    // A folder the administrator makes under Program Files (x86) is owned by Administrators (see
    // the owner test below). The owner's implicit WRITE_DAC therefore adds "write-dac".
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Program Files (x86)\\Quillon"));
    EXPECT_EQ(admin(L"C:\\Program Files (x86)\\Quillon"),
              (Set{"read", "execute", "delete", "write-dac", "create-file", "create-folder"}));
}

// Each owner is read through the administrator token and named by AccountName. The profile entries
// expect the configured user name itself.
TEST_F(DefaultAccessTest, OwnersAreThoseOfWindows) {
    struct Case {
        std::wstring path;
        std::string owner;
    };
    const std::vector<Case> cases{
        {L"C:\\", "NT SERVICE\\TrustedInstaller"},
        {L"C:\\Program Files (x86)", "NT SERVICE\\TrustedInstaller"},
        {L"C:\\Windows\\SysWOW64", "NT SERVICE\\TrustedInstaller"},
        {L"C:\\ProgramData", "NT AUTHORITY\\SYSTEM"},
        {L"C:\\Windows\\Temp", "NT AUTHORITY\\SYSTEM"},
        {profile(), *setting("user.name")},
        {profile() + L"\\AppData\\Local\\Temp", *setting("user.name")},
        {profile() + L"\\Desktop", *setting("user.name")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AccountName(*AccessOf(host(c.path), AdministratorToken()).owner), c.owner) << WideToUtf8(c.path);
    }
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Program Files (x86)\\Quillon"));
    EXPECT_EQ(AccountName(*AccessOf(host(L"C:\\Program Files (x86)\\Quillon"), AdministratorToken()).owner),
              "BUILTIN\\Administrators");
}

}  // namespace
