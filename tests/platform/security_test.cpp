// Security in the system layer: SIDs and ACLs byte for byte, descriptors kept
// with files, inheritance when files and folders are created, the DACL as
// text, and the process token's privileges and groups.

#include <algorithm>
#include <array>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/security.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

using namespace platform;
using testing_support::MachineTest;

using Bytes = std::vector<BYTE>;

// A SID made by the layer, freed at the end of the test.
class Sid {
public:
    // The subauthorities are copied into eight zeroed slots, so AllocateAndInitializeSid always
    // gets all eight values, while the count it is given is the number actually passed. A failure
    // is recorded with EXPECT, because gtest's fatal ASSERT cannot be used in a constructor.
    Sid(SID_IDENTIFIER_AUTHORITY authority, std::initializer_list<DWORD> subs) {
        std::array<DWORD, 8> s{};
        std::copy(subs.begin(), subs.end(), s.begin());
        EXPECT_TRUE(AllocateAndInitializeSid(&authority, static_cast<BYTE>(subs.size()), s[0], s[1], s[2], s[3], s[4],
                                             s[5], s[6], s[7], &sid_));
    }
    // Copying is deleted because the destructor frees sid_, so two copies would free the same SID.
    Sid(const Sid&) = delete;
    Sid& operator=(const Sid&) = delete;
    ~Sid() { FreeSid(sid_); }
    PSID get() const { return sid_; }
    // Copies exactly GetLengthSid bytes: 8 for the header and 4 for each subauthority. For Users,
    // with two subauthorities, that is 8 + 2×4 = 16.
    Bytes bytes() const {
        const auto* p = static_cast<const BYTE*>(sid_);
        return Bytes(p, p + GetLengthSid(sid_));
    }

private:
    PSID sid_ = nullptr;
};

// Each call makes a fresh SID. It is returned by value even though Sid cannot be copied, because
// returning a prvalue needs no copy in C++17.
Sid Users() { return Sid(SECURITY_NT_AUTHORITY, {32, 545}); }
Sid Admins() { return Sid(SECURITY_NT_AUTHORITY, {32, 544}); }
Sid Everyone() { return Sid(SECURITY_WORLD_SID_AUTHORITY, {0}); }
Sid System() { return Sid(SECURITY_NT_AUTHORITY, {18}); }

// Takes only the first AclSize bytes, which is the size recorded in the ACL header, including any
// free space inside the list. The buffer must be at least that long.
Bytes AclBytes(const std::vector<BYTE>& buffer) {
    const auto* acl = reinterpret_cast<const ACL*>(buffer.data());
    return Bytes(buffer.begin(), buffer.begin() + acl->AclSize);
}

// An entry for MakeAcl. Any type other than ACCESS_ALLOWED_ACE_TYPE is added as an access-denied
// entry.
struct Entry {
    BYTE type;
    BYTE flags;
    DWORD mask;
    PSID sid;
};

// An ACL of exactly these entries, in a buffer with room to spare.
std::vector<BYTE> MakeAcl(const std::vector<Entry>& entries, DWORD size = 256) {
    // The buffer is exactly the declared ACL size, so AclSize equals size. The default of 256
    // leaves room for several entries.
    std::vector<BYTE> buffer(size);
    auto* acl = reinterpret_cast<PACL>(buffer.data());
    EXPECT_TRUE(InitializeAcl(acl, size, ACL_REVISION));
    for (const auto& e : entries) {
        const bool added = e.type == ACCESS_ALLOWED_ACE_TYPE
                               ? AddAccessAllowedAceEx(acl, ACL_REVISION, e.flags, e.mask, e.sid)
                               : AddAccessDeniedAceEx(acl, ACL_REVISION, e.flags, e.mask, e.sid);
        EXPECT_TRUE(added);
    }
    return buffer;
}

// Uses the two-call pattern. The first call, with no buffer, must fail with
// ERROR_INSUFFICIENT_BUFFER and report the length needed; the second call fills a buffer of
// exactly that length. By default only the DACL is asked for.
std::vector<BYTE> ReadSecurity(const std::wstring& path, SECURITY_INFORMATION what = DACL_SECURITY_INFORMATION) {
    DWORD needed = 0;
    EXPECT_FALSE(GetFileSecurityW(path.c_str(), what, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    std::vector<BYTE> descriptor(needed);
    EXPECT_TRUE(GetFileSecurityW(path.c_str(), what, descriptor.data(), needed, &needed));
    return descriptor;
}

// Each wide character is narrowed to a char. This keeps the text unchanged only while it is ASCII,
// which the SDDL compared here is.
std::string Sddl(const std::wstring& path) {
    auto descriptor = ReadSecurity(path);
    const std::wstring text = DaclToSddl(descriptor.data());
    return std::string(text.begin(), text.end());
}

// Builds an absolute descriptor whose DACL points at acl, so acl must stay alive until
// SetFileSecurityW returns. The DACL is marked as not defaulted.
void WriteDacl(const std::wstring& path, std::vector<BYTE>& acl, SECURITY_DESCRIPTOR_CONTROL control = 0) {
    // Aligned for pointers because an absolute descriptor stores the DACL as a pointer inside this
    // buffer.
    alignas(void*) std::array<BYTE, SECURITY_DESCRIPTOR_MIN_LENGTH> descriptor{};
    ASSERT_TRUE(InitializeSecurityDescriptor(descriptor.data(), SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(descriptor.data(), true, reinterpret_cast<PACL>(acl.data()), false));
    // control serves as both the mask and the value, so only those bits are set. With the default
    // of 0, nothing changes.
    ASSERT_TRUE(SetSecurityDescriptorControl(descriptor.data(), control, control));
    ASSERT_TRUE(SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data()));
}

// ---- SIDs ----------------------------------------------------------------------

TEST(SecuritySid, WellKnownSidsHaveTheirBinaryAndTextForms) {
    const Sid users = Users();
    // The layout is revision 1, two subauthorities, the six-byte authority 5 in big-endian order,
    // then each subauthority in little-endian order: 32 is 0x20, and 545 = 0x221 gives 0x21, 0x02.
    EXPECT_EQ(users.bytes(), (Bytes{1, 2, 0, 0, 0, 0, 0, 5, 0x20, 0, 0, 0, 0x21, 2, 0, 0}));
    EXPECT_EQ(SidToString(users.get()), L"S-1-5-32-545");
    EXPECT_EQ(SidToString(Everyone().get()), L"S-1-1-0");
    EXPECT_EQ(SidToString(Admins().get()), L"S-1-5-32-544");
    // The top bytes of this authority are not zero, so its text form is 0x followed by twelve hex
    // digits instead of a decimal number.
    const Sid big({{0, 1, 0, 0, 0, 0}}, {7});
    EXPECT_EQ(SidToString(big.get()), L"S-1-0x000100000000-7");
}

TEST(SecuritySid, EqualityLengthAndValidity) {
    const Sid users = Users();
    const Sid admins = Admins();
    // The temporary made by Users() lives until the end of the full expression, so its pointer
    // stays valid during the EqualSid call.
    EXPECT_TRUE(EqualSid(users.get(), Users().get()));
    EXPECT_FALSE(EqualSid(users.get(), admins.get()));
    // Two valid but different SIDs leave the last error at ERROR_SUCCESS. An invalid SID, by
    // contrast, sets ERROR_INVALID_SID, so a caller can tell "different" apart from "invalid".
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(GetLengthSid(users.get()), 16u);

    Bytes broken = users.bytes();
    broken[0] = 2;  // revision
    EXPECT_FALSE(IsValidSid(broken.data()));
    EXPECT_FALSE(EqualSid(broken.data(), users.get()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SID);

    PSID sid = nullptr;
    // Nine subauthorities is one more than the eight the call can take, so the request is refused.
    EXPECT_FALSE(AllocateAndInitializeSid(&SECURITY_NT_AUTHORITY, 9, 0, 0, 0, 0, 0, 0, 0, 0, &sid));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SID);
}

// ---- ACLs ------------------------------------------------------------------------

TEST(SecurityAcl, EntriesAreLaidOutAsTheSystemDoes) {
    const Sid users = Users();
    const Sid everyone = Everyone();
    // Sizes: an 8-byte header; the allowed entry is 4 header bytes + 4 mask bytes + a 16-byte SID
    // = 24; the denied entry is 4 + 4 + a 12-byte Everyone SID = 20. That gives 8 + 24 + 20 = 52
    // bytes in use and 64 − 52 = 12 free, as GetAclInformation reports. The flags byte is OI|CI =
    // 3.
    auto buffer = MakeAcl({{ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS,
                            users.get()},
                           {ACCESS_DENIED_ACE_TYPE, 0, DELETE, everyone.get()}},
                          64);
    const Bytes expected{
        2, 0, 64, 0, 2, 0, 0, 0,                                               // header: revision, size 64, 2 ACEs
        0, 3, 24, 0, 0xFF, 0x01, 0x1F, 0,                                       // allowed, OI|CI, 24 bytes, mask
        1, 2, 0, 0, 0, 0, 0, 5, 0x20, 0, 0, 0, 0x21, 2, 0, 0,                   // S-1-5-32-545
        1, 0, 20, 0, 0, 0, 1, 0,                                                // denied, 20 bytes, DELETE
        1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0,                                     // S-1-1-0
    };
    // Checked first so that the slice taken on the next line stays inside the buffer.
    ASSERT_GE(buffer.size(), expected.size());
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + static_cast<long>(expected.size())), expected);

    ACL_SIZE_INFORMATION size{};
    ASSERT_TRUE(GetAclInformation(reinterpret_cast<PACL>(buffer.data()), &size, sizeof size, AclSizeInformation));
    EXPECT_EQ(size.AceCount, 2u);
    EXPECT_EQ(size.AclBytesInUse, 52u);
    EXPECT_EQ(size.AclBytesFree, 12u);
}

TEST(SecurityAcl, AnEntryWithoutRoomIsRefusedAndTheListStaysAsItWas) {
    const Sid users = Users();
    // 40 bytes hold the 8-byte header and one 24-byte entry, which leaves 8 bytes, too few for a
    // second 24-byte entry.
    auto buffer = MakeAcl({{ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, users.get()}}, 40);
    const Bytes before = AclBytes(buffer);
    EXPECT_FALSE(AddAccessAllowedAce(reinterpret_cast<PACL>(buffer.data()), ACL_REVISION, 1, users.get()));
    EXPECT_EQ(GetLastError(), ERROR_ALLOTTED_SPACE_EXCEEDED);
    EXPECT_EQ(AclBytes(buffer), before);

    // Each fault below on a list with room, so that it is the only one.
    SKIP_UNDER_WINE("AddAccessAllowedAceEx takes flags other than the inheritance flags, and IsValidAcl and "
                    "AddAccessAllowedAce take a list whose count claims entries it does not hold");
    // The default size of 256 leaves enough room that only the bad flag, and later the bad count,
    // can be the reason for a refusal.
    auto roomy = MakeAcl({{ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, users.get()}});
    const Bytes one = AclBytes(roomy);
    EXPECT_FALSE(AddAccessAllowedAceEx(reinterpret_cast<PACL>(roomy.data()), ACL_REVISION, 0x40, 1, users.get()));
    // AddAccessAllowedAceEx's page names ERROR_INVALID_FLAGS for bad flags,
    // RtlAddAccessAllowedAceEx's STATUS_INVALID_PARAMETER.
    const DWORD error = GetLastError();
    EXPECT_TRUE(error == ERROR_INVALID_PARAMETER || error == ERROR_INVALID_FLAGS) << error;
    EXPECT_EQ(AclBytes(roomy), one);
    // Byte 4 is the low byte of the header's AceCount, so the list now claims 5 entries while
    // holding 1.
    roomy[4] = 5;  // claims more ACEs than it holds
    EXPECT_FALSE(IsValidAcl(reinterpret_cast<PACL>(roomy.data())));
    EXPECT_FALSE(AddAccessAllowedAce(reinterpret_cast<PACL>(roomy.data()), ACL_REVISION, 1, users.get()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ACL);
}

TEST(SecurityAcl, AddAcePutsEntriesAtTheirIndexAndPastTheEndAppends) {
    const Sid users = Users();
    // A source list of one entry whose mask marks where it went.
    auto one = [&](DWORD mask) {
        auto source = MakeAcl({{ACCESS_ALLOWED_ACE_TYPE, 0, mask, users.get()}});
        void* ace = nullptr;
        EXPECT_TRUE(GetAce(reinterpret_cast<PACL>(source.data()), 0, &ace));
        const auto* bytes = static_cast<const BYTE*>(ace);
        return Bytes(bytes, bytes + static_cast<const ACE_HEADER*>(ace)->AceSize);
    };
    struct Case {
        DWORD index;
        std::vector<DWORD> order;
    };
    // Appending first: inserting comes last, after the skip.
    const std::vector<Case> cases{
        {2, {1, 2, 9}}, {7, {1, 2, 9}}, {MAXDWORD, {1, 2, 9}}, {0, {9, 1, 2}}, {1, {1, 9, 2}},
    };
    for (const auto& c : cases) {
        if (c.index == 0) SKIP_UNDER_WINE("AddAce appends at the end whatever index it is given");
        // Each case starts from a fresh list whose masks are 1 and 2, so the order of the masks
        // read back shows where the entry with mask 9 landed.
        auto buffer =
            MakeAcl({{ACCESS_ALLOWED_ACE_TYPE, 0, 1, users.get()}, {ACCESS_ALLOWED_ACE_TYPE, 0, 2, users.get()}});
        auto* acl = reinterpret_cast<PACL>(buffer.data());
        const Bytes ace = one(9);
        ASSERT_TRUE(AddAce(acl, ACL_REVISION, c.index, ace.data(), static_cast<DWORD>(ace.size())));
        std::vector<DWORD> masks;
        // Reading each entry as ACCESS_ALLOWED_ACE is valid here because every entry in the list
        // is of the allowed type.
        for (DWORD i = 0; i < acl->AceCount; ++i) {
            void* entry = nullptr;
            ASSERT_TRUE(GetAce(acl, i, &entry));
            masks.push_back(static_cast<ACCESS_ALLOWED_ACE*>(entry)->Mask);
        }
        EXPECT_EQ(masks, c.order) << "index " << c.index;
    }
}

// ---- descriptors ------------------------------------------------------------------

TEST(SecurityDescriptor, DaclAndControlOfAnAbsoluteDescriptor) {
    alignas(void*) std::array<BYTE, SECURITY_DESCRIPTOR_MIN_LENGTH> descriptor{};
    ASSERT_TRUE(InitializeSecurityDescriptor(descriptor.data(), SECURITY_DESCRIPTOR_REVISION));
    // These start opposite to the values expected, so a call that did not write them would fail
    // the checks that follow.
    bool present = true;
    bool defaulted = false;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted));
    EXPECT_FALSE(present);

    auto acl = MakeAcl({});
    ASSERT_TRUE(SetSecurityDescriptorDacl(descriptor.data(), true, reinterpret_cast<PACL>(acl.data()), true));
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted));
    EXPECT_TRUE(present);
    EXPECT_TRUE(defaulted);
    // The absolute descriptor holds the caller's ACL pointer itself, not a copy, so the ACL buffer
    // must outlive the descriptor.
    EXPECT_EQ(dacl, reinterpret_cast<PACL>(acl.data()));

    // SE_DACL_PRESENT cannot be changed through the control bits; only the DACL call sets it.
    // SE_DACL_PROTECTED, on the other hand, is accepted.
    EXPECT_FALSE(SetSecurityDescriptorControl(descriptor.data(), SE_DACL_PRESENT, SE_DACL_PRESENT));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(SetSecurityDescriptorControl(descriptor.data(), SE_DACL_PROTECTED, SE_DACL_PROTECTED));
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor.data(), &control, &revision));
    EXPECT_EQ(control, SE_DACL_PRESENT | SE_DACL_DEFAULTED | SE_DACL_PROTECTED);
    EXPECT_EQ(revision, 1u);

    EXPECT_FALSE(InitializeSecurityDescriptor(descriptor.data(), 2));
    EXPECT_EQ(GetLastError(), ERROR_UNKNOWN_REVISION);
}

class SecurityFileTest : public MachineTest {};

// Wine keeps no descriptor with a file: it makes one from the file's Unix
// permission bits, and a new file inherits nothing from its folder.
constexpr const char* kNoFileDescriptors =
    "a file's DACL is made from its Unix permission bits: the DACL set is not kept and nothing is inherited";

TEST_F(SecurityFileTest, ADaclRoundTripsThroughAFileInSelfRelativeForm) {
    SKIP_UNDER_WINE(kNoFileDescriptors);
    writeFile(L"C:\\data.txt", "x");
    const Sid users = Users();
    // 32 bytes are exactly the 8-byte header plus one 24-byte entry, so the ACL read back has no
    // spare room.
    auto acl = MakeAcl({{ACCESS_ALLOWED_ACE_TYPE, 0, 0x0013019F, users.get()}}, 32);
    // An auto-inherit request is kept as the auto-inherited state.
    WriteDacl(L"C:\\data.txt", acl, SE_DACL_AUTO_INHERIT_REQ | SE_DACL_AUTO_INHERITED);

    auto descriptor = ReadSecurity(L"C:\\data.txt");
    // A self-relative descriptor is a 20-byte header followed by the ACL. Its control 0x8404 is
    // SE_SELF_RELATIVE | SE_DACL_AUTO_INHERITED | SE_DACL_PRESENT. The owner, group and SACL
    // offsets are 0, and the DACL offset is 20.
    ASSERT_EQ(descriptor.size(), 20u + 32u);
    const Bytes header(descriptor.begin(), descriptor.begin() + 20);
    EXPECT_EQ(header, (Bytes{1, 0, 0x04, 0x84, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0}));
    EXPECT_EQ(Bytes(descriptor.begin() + 20, descriptor.end()), AclBytes(acl));

    bool present = false;
    bool defaulted = true;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor.data(), &present, &dacl, &defaulted));
    EXPECT_TRUE(present);
    EXPECT_FALSE(defaulted);
    // In a self-relative descriptor the DACL is stored as an offset, so the pointer returned
    // points into the buffer itself, 20 bytes in.
    EXPECT_EQ(reinterpret_cast<BYTE*>(dacl), descriptor.data() + 20);
    EXPECT_EQ(Sddl(L"C:\\data.txt"), "D:AI(A;;0x13019f;;;BU)");
}

TEST_F(SecurityFileTest, MissingObjectsAndBadDescriptorsAreRefused) {
    DWORD needed = 0;
    EXPECT_FALSE(GetFileSecurityW(L"C:\\missing.txt", DACL_SECURITY_INFORMATION, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // A missing file in an existing folder and a path through a missing folder give different
    // errors.
    EXPECT_FALSE(GetFileSecurityW(L"C:\\no\\missing.txt", DACL_SECURITY_INFORMATION, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    writeFile(L"C:\\data.txt", "x");
    SKIP_UNDER_WINE("SetFileSecurityW refuses an uninitialised descriptor with ERROR_UNKNOWN_REVISION and "
                    "takes an ACL of unknown revision");
    alignas(void*) std::array<BYTE, SECURITY_DESCRIPTOR_MIN_LENGTH> descriptor{};
    // A zeroed buffer was never initialised, so it is refused as a descriptor.
    EXPECT_FALSE(SetFileSecurityW(L"C:\\data.txt", DACL_SECURITY_INFORMATION, descriptor.data()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_SECURITY_DESCR);
    const std::string before = Sddl(L"C:\\data.txt");

    auto acl = MakeAcl({});
    // Byte 0 of an ACL is its revision.
    acl[0] = 9;  // no such ACL revision
    ASSERT_TRUE(InitializeSecurityDescriptor(descriptor.data(), SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorDacl(descriptor.data(), true, reinterpret_cast<PACL>(acl.data()), false));
    EXPECT_FALSE(SetFileSecurityW(L"C:\\data.txt", DACL_SECURITY_INFORMATION, descriptor.data()));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_ACL);
    // The earlier snapshot shows that a refused write leaves the file's DACL as it was.
    EXPECT_EQ(Sddl(L"C:\\data.txt"), before);
}

// ---- inheritance on creation ------------------------------------------------------------

constexpr const char* kRootSddl =
    "D:PAI(A;OICI;FA;;;BA)(A;OICI;FA;;;SY)(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)(A;;LC;;;AU)";

TEST_F(SecurityFileTest, TheSystemDriveAndItsFoldersHaveTheUsualAccessLists) {
    SKIP_UNDER_WINE(kNoFileDescriptors);
    // The root is protected (P), so it takes nothing from above. Its non-inheritable LC entry for
    // AU does not reach any child.
    EXPECT_EQ(Sddl(L"C:\\"), kRootSddl);
    const char* folder =
        "D:AI(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)"
        "(A;OICIIOID;SDGXGWGR;;;AU)";
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Data"));
    // The inherit-only generic entry for AU becomes two entries on a folder: an effective one
    // whose generic rights are mapped to specific ones, and an inherit-only copy that passes the
    // entry on. A file receives only the effective one.
    EXPECT_EQ(Sddl(L"C:\\Data"), folder);
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Data\\Quillon"));
    // A folder one level further down gets the same list, because inherited entries pass on
    // unchanged.
    EXPECT_EQ(Sddl(L"C:\\Data\\Quillon"), folder);
    HANDLE file = CreateFileW(L"C:\\Data\\Quillon\\a.txt", GENERIC_WRITE, 0, CREATE_NEW, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(Sddl(L"C:\\Data\\Quillon\\a.txt"),
              "D:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)");
}

TEST_F(SecurityFileTest, EachInheritanceFlagReachesFilesAndFoldersByTheRules) {
    SKIP_UNDER_WINE(kNoFileDescriptors);
    struct Case {
        BYTE flags;
        const char* folder;  // what a new folder receives
        const char* file;    // what a new file receives
    };
    // OI alone reaches a folder only as an inherit-only entry for the files below it. CI alone
    // gives a file nothing. IO is cleared on the children. NP stops inheritance after one level,
    // so the child's entry keeps no inheritance flags.
    const std::vector<Case> cases{
        {0, "D:AI", "D:AI"},
        {OBJECT_INHERIT_ACE, "D:AI(A;OIIOID;FA;;;BU)", "D:AI(A;ID;FA;;;BU)"},
        {CONTAINER_INHERIT_ACE, "D:AI(A;CIID;FA;;;BU)", "D:AI"},
        {OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | INHERIT_ONLY_ACE, "D:AI(A;OICIID;FA;;;BU)", "D:AI(A;ID;FA;;;BU)"},
        {OBJECT_INHERIT_ACE | NO_PROPAGATE_INHERIT_ACE, "D:AI", "D:AI(A;ID;FA;;;BU)"},
        {CONTAINER_INHERIT_ACE | NO_PROPAGATE_INHERIT_ACE, "D:AI(A;ID;FA;;;BU)", "D:AI"},
        {OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE | NO_PROPAGATE_INHERIT_ACE, "D:AI(A;ID;FA;;;BU)",
         "D:AI(A;ID;FA;;;BU)"},
    };
    const Sid users = Users();
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Parent"));
    for (const auto& c : cases) {
        auto acl = MakeAcl({{ACCESS_ALLOWED_ACE_TYPE, c.flags, FILE_ALL_ACCESS, users.get()}});
        WriteDacl(L"C:\\Parent", acl, SE_DACL_PROTECTED);
        // Removes the children of the previous case; on the first pass they do not exist yet, so
        // the results are ignored.
        RemoveDirectoryW(L"C:\\Parent\\Child");
        DeleteFileW(L"C:\\Parent\\child.txt");
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Parent\\Child"));
        HANDLE file = CreateFileW(L"C:\\Parent\\child.txt", GENERIC_WRITE, 0, CREATE_NEW, 0);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        // The flags are printed as int because a BYTE would otherwise be streamed as a character.
        EXPECT_EQ(Sddl(L"C:\\Parent\\Child"), c.folder) << "flags " << int(c.flags);
        EXPECT_EQ(Sddl(L"C:\\Parent\\child.txt"), c.file) << "flags " << int(c.flags);
    }
}

TEST_F(SecurityFileTest, AFolderCreatedWithADescriptorHasItFromTheStart) {
    SKIP_UNDER_WINE(kNoFileDescriptors);
    const Sid users = Users();
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Data"));
    struct Case {
        const char* name;
        SECURITY_DESCRIPTOR_CONTROL control;
        const char* sddl;
    };
    const std::vector<Case> cases{
        {"protected: nothing comes from the folder above", SE_DACL_PROTECTED, "D:P(A;OICI;FA;;;BU)"},
        {"not protected: what the folder passes on follows", 0,
         "D:AI(A;OICI;FA;;;BU)(A;OICIID;FA;;;BA)(A;OICIID;FA;;;SY)(A;OICIID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)"
         "(A;OICIIOID;SDGXGWGR;;;AU)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto acl = MakeAcl({{ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE, FILE_ALL_ACCESS,
                             users.get()}});
        alignas(void*) std::array<BYTE, SECURITY_DESCRIPTOR_MIN_LENGTH> descriptor{};
        ASSERT_TRUE(InitializeSecurityDescriptor(descriptor.data(), SECURITY_DESCRIPTOR_REVISION));
        ASSERT_TRUE(SetSecurityDescriptorDacl(descriptor.data(), true, reinterpret_cast<PACL>(acl.data()), false));
        // The mask is SE_DACL_PROTECTED and the value is c.control, so each case either sets that
        // bit or clears it.
        ASSERT_TRUE(SetSecurityDescriptorControl(descriptor.data(), SE_DACL_PROTECTED, c.control));
        SECURITY_ATTRIBUTES attributes;
        attributes.lpSecurityDescriptor = descriptor.data();
        RemoveDirectoryW(L"C:\\Data\\Work");
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Data\\Work", &attributes));
        EXPECT_EQ(Sddl(L"C:\\Data\\Work"), c.sddl);
        // A taken name is refused and keeps what it had.
        EXPECT_FALSE(CreateDirectoryW(L"C:\\Data\\Work", &attributes));
        EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    }
    // Nothing else is left in the folder.
    WIN32_FIND_DATAW found;
    const HANDLE find = FindFirstFileW(L"C:\\Data\\*", &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::vector<std::wstring> names{found.cFileName};
    while (FindNextFileW(find, &found)) names.emplace_back(found.cFileName);
    FindClose(find);
    // Removes the "." and ".." entries, so the list shows only real names.
    std::erase_if(names, [](const std::wstring& n) { return n == L"." || n == L".."; });
    EXPECT_EQ(names, std::vector<std::wstring>{L"Work"});
}

TEST_F(SecurityFileTest, ACopyTakesTheSecurityOfWhereItLandsAndAMoveKeepsItsOwn) {
    SKIP_UNDER_WINE(kNoFileDescriptors);
    const Sid users = Users();
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Shared"));
    auto acl = MakeAcl({{ACCESS_ALLOWED_ACE_TYPE, OBJECT_INHERIT_ACE, FILE_ALL_ACCESS, users.get()}});
    WriteDacl(L"C:\\Shared", acl, SE_DACL_PROTECTED);
    HANDLE file = CreateFileW(L"C:\\Shared\\a.txt", GENERIC_WRITE, 0, CREATE_NEW, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    // Confirms the starting point: the file's only entry is the one inherited from the protected
    // C:\Shared.
    ASSERT_EQ(Sddl(L"C:\\Shared\\a.txt"), "D:AI(A;ID;FA;;;BU)");

    ASSERT_TRUE(CreateDirectoryW(L"C:\\Data"));
    // True makes the copy fail if the target already exists.
    ASSERT_TRUE(CopyFileW(L"C:\\Shared\\a.txt", L"C:\\Data\\a.txt", true));
    // The copy gets the inherited entries of C:\Data and nothing from C:\Shared.
    EXPECT_EQ(Sddl(L"C:\\Data\\a.txt"),
              "D:AI(A;ID;FA;;;BA)(A;ID;FA;;;SY)(A;ID;0x1200a9;;;BU)(A;ID;0x1301bf;;;AU)");
    ASSERT_TRUE(MoveFileExW(L"C:\\Shared\\a.txt", L"C:\\Data\\b.txt", 0));
    // The moved file keeps the entry it inherited from C:\Shared, even though C:\Data does not
    // pass that entry on.
    EXPECT_EQ(Sddl(L"C:\\Data\\b.txt"), "D:AI(A;ID;FA;;;BU)");
}

// ---- DACL as text -----------------------------------------------------------------------

TEST(SecuritySddl, RightsFlagsAndAccountsAreAbbreviated) {
    struct Case {
        BYTE type;
        BYTE flags;
        DWORD mask;
        const char* text;
    };
    // A mask is abbreviated only when it matches a known name exactly. Read plus execute has no
    // single name, so it is written in hex. Generic read, write, execute and DELETE become
    // SDGXGWGR. The flags byte 0x1F is OI, CI, NP, IO and ID together.
    const std::vector<Case> cases{
        {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_ALL_ACCESS, "(A;;FA;;;BU)"},
        {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_GENERIC_READ, "(A;;FR;;;BU)"},
        {ACCESS_ALLOWED_ACE_TYPE, 0, FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, "(A;;0x1200a9;;;BU)"},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0xE0010000, "(A;;SDGXGWGR;;;BU)"},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0x10000000, "(A;;GA;;;BU)"},
        {ACCESS_ALLOWED_ACE_TYPE, 0, 0x00000003, "(A;;CCDC;;;BU)"},
        {ACCESS_DENIED_ACE_TYPE, 0x1F, DELETE, "(D;OICINPIOID;SD;;;BU)"},
    };
    const Sid users = Users();
    for (const auto& c : cases) {
        auto acl = MakeAcl({{c.type, c.flags, c.mask, users.get()}});
        alignas(void*) std::array<BYTE, SECURITY_DESCRIPTOR_MIN_LENGTH> descriptor{};
        ASSERT_TRUE(InitializeSecurityDescriptor(descriptor.data(), SECURITY_DESCRIPTOR_REVISION));
        ASSERT_TRUE(SetSecurityDescriptorDacl(descriptor.data(), true, reinterpret_cast<PACL>(acl.data()), false));
        // The expected text is widened character by character to compare with the wide result.
        EXPECT_EQ(DaclToSddl(descriptor.data()), L"D:" + std::wstring(c.text, c.text + std::strlen(c.text)));
    }

    // This SID has no short name, so it is written out in full, while Everyone and System appear
    // as WD and SY.
    const Sid other({{0, 0, 0, 0, 0, 5}}, {21, 1, 2, 3, 1001});
    const Sid everyone = Everyone();
    const Sid system = System();
    auto acl = MakeAcl({{ACCESS_ALLOWED_ACE_TYPE, 0, 1, other.get()},
                        {ACCESS_ALLOWED_ACE_TYPE, 0, 1, everyone.get()},
                        {ACCESS_ALLOWED_ACE_TYPE, 0, 1, system.get()}});
    alignas(void*) std::array<BYTE, SECURITY_DESCRIPTOR_MIN_LENGTH> descriptor{};
    ASSERT_TRUE(InitializeSecurityDescriptor(descriptor.data(), SECURITY_DESCRIPTOR_REVISION));
    // With no DACL present, the text is empty.
    EXPECT_EQ(DaclToSddl(descriptor.data()), L"");
    ASSERT_TRUE(SetSecurityDescriptorDacl(descriptor.data(), true, nullptr, false));
    ASSERT_TRUE(SetSecurityDescriptorControl(descriptor.data(), SE_DACL_PROTECTED, SE_DACL_PROTECTED));
    // A present but null DACL is written as NO_ACCESS_CONTROL, with P coming from the protected
    // bit.
    EXPECT_EQ(DaclToSddl(descriptor.data()), L"D:PNO_ACCESS_CONTROL");
    // The protected bit set earlier stays when the DACL is replaced. Mask 1 is written as CC.
    ASSERT_TRUE(SetSecurityDescriptorDacl(descriptor.data(), true, reinterpret_cast<PACL>(acl.data()), false));
    EXPECT_EQ(DaclToSddl(descriptor.data()), L"D:P(A;;CC;;;S-1-5-21-1-2-3-1001)(A;;CC;;;WD)(A;;CC;;;SY)");
}

// ---- tokens ----------------------------------------------------------------------------

class SecurityTokenTest : public MachineTest {
protected:
    // The token is opened with both adjust and query rights, and its privileges are saved with the
    // two-call pattern. The first call is expected to fail, and serves only to report the length.
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token_));
        DWORD length = 0;
        GetTokenInformation(token_, TokenPrivileges, nullptr, 0, &length);
        saved_.assign(length, 0);
        ASSERT_TRUE(GetTokenInformation(token_, TokenPrivileges, saved_.data(), length, &length));
    }
    // Where the token is the real process's (one for all tests), each
    // privilege is put back as it was.
    void TearDown() override {
        // All saved privileges are restored in one call; with an empty snapshot, that step is
        // skipped.
        if (!saved_.empty()) {
            AdjustTokenPrivileges(token_, false, reinterpret_cast<const TOKEN_PRIVILEGES*>(saved_.data()), 0, nullptr,
                                  nullptr);
        }
        CloseHandle(token_);
        MachineTest::TearDown();
    }

    static LUID Luid(const wchar_t* name) {
        LUID luid{};
        EXPECT_TRUE(LookupPrivilegeValueW(nullptr, name, &luid));
        return luid;
    }

    // Adjusts one privilege; the previous state is returned through *previous.
    bool adjust(const wchar_t* name, DWORD attributes, TOKEN_PRIVILEGES* previous = nullptr, DWORD room = 16) {
        TOKEN_PRIVILEGES state{1, {{Luid(name), attributes}}};
        DWORD length = 0;
        return AdjustTokenPrivileges(token_, false, &state, room, previous, previous != nullptr ? &length : nullptr);
    }

    // The token's attributes of a privilege; nullopt when it is not held.
    std::optional<DWORD> attributesOf(const wchar_t* name) {
        std::vector<BYTE> buffer(512);
        DWORD length = 0;
        EXPECT_TRUE(GetTokenInformation(token_, TokenPrivileges, buffer.data(), 512, &length));
        DWORD count = 0;
        std::memcpy(&count, buffer.data(), 4);
        const LUID luid = Luid(name);
        for (DWORD i = 0; i < count; ++i) {
            LUID_AND_ATTRIBUTES entry{};
            std::memcpy(&entry, buffer.data() + 4 + 12 * i, 12);
            if (entry.Luid.LowPart == luid.LowPart) return entry.Attributes;
        }
        return std::nullopt;
    }

    HANDLE token_ = nullptr;

private:
    std::vector<BYTE> saved_;
};

TEST_F(SecurityTokenTest, PrivilegeNamesHaveTheirFixedIdentifiers) {
    EXPECT_EQ(Luid(L"SeBackupPrivilege").LowPart, 17u);
    // The name lookup ignores case.
    EXPECT_EQ(Luid(L"serestoreprivilege").LowPart, 18u);
    EXPECT_EQ(Luid(L"SeShutdownPrivilege").LowPart, 19u);
    LUID luid{};
    EXPECT_FALSE(LookupPrivilegeValueW(nullptr, L"SeNoSuchPrivilege", &luid));
    EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_PRIVILEGE);
}

TEST_F(SecurityTokenTest, HeldPrivilegesStartDisabledAndAdjustingReportsWhatChanged) {
    EXPECT_EQ(attributesOf(L"SeBackupPrivilege"), 0u);
    EXPECT_EQ(attributesOf(L"SeChangeNotifyPrivilege"), SE_PRIVILEGE_ENABLED_BY_DEFAULT | SE_PRIVILEGE_ENABLED);
    EXPECT_FALSE(IsPrivilegeEnabled(L"SeBackupPrivilege"));

    // Filled with 99s so that the checks below can show the call overwrote the count and the
    // entry.
    TOKEN_PRIVILEGES previous{99, {{{0, 0}, 99}}};
    ASSERT_TRUE(adjust(L"SeBackupPrivilege", SE_PRIVILEGE_ENABLED, &previous));
    // The call can succeed and still leave ERROR_NOT_ALL_ASSIGNED as the last error, so a clean
    // success has to be seen as ERROR_SUCCESS.
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(previous.PrivilegeCount, 1u);
    EXPECT_EQ(previous.Privileges[0].Luid.LowPart, 17u);
    EXPECT_EQ(previous.Privileges[0].Attributes, 0u);
    EXPECT_TRUE(IsPrivilegeEnabled(L"SeBackupPrivilege"));

    // Nothing changes the second time, so nothing is reported.
    SKIP_UNDER_WINE("AdjustTokenPrivileges reports privileges it did not change as changed, and changes them "
                    "without room for their former state");
    ASSERT_TRUE(adjust(L"SeBackupPrivilege", SE_PRIVILEGE_ENABLED, &previous));
    EXPECT_EQ(previous.PrivilegeCount, 0u);

    // Without room for the previous state nothing is changed at all.
    ASSERT_FALSE(adjust(L"SeBackupPrivilege", 0, &previous, 4));
    EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    EXPECT_TRUE(IsPrivilegeEnabled(L"SeBackupPrivilege"));
}

TEST_F(SecurityTokenTest, APrivilegeNotHeldIsReportedAsNotAllAssigned) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    // With only SeShutdownPrivilege named, SeBackupPrivilege is not held, as attributesOf confirms
    // below.
    ASSERT_TRUE(setSetting("token.privileges", "SeShutdownPrivilege"));
    TOKEN_PRIVILEGES previous{};
    // The call returns true even though nothing was assigned; only the last error shows the
    // refusal.
    EXPECT_TRUE(adjust(L"SeBackupPrivilege", SE_PRIVILEGE_ENABLED, &previous));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ALL_ASSIGNED);
    EXPECT_EQ(previous.PrivilegeCount, 0u);
    EXPECT_FALSE(IsPrivilegeEnabled(L"SeBackupPrivilege"));
    EXPECT_EQ(attributesOf(L"SeBackupPrivilege"), std::nullopt);

    // A removed privilege is gone for good.
    EXPECT_TRUE(adjust(L"SeShutdownPrivilege", SE_PRIVILEGE_REMOVED));
    EXPECT_EQ(attributesOf(L"SeShutdownPrivilege"), std::nullopt);
    EXPECT_TRUE(adjust(L"SeShutdownPrivilege", SE_PRIVILEGE_ENABLED));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ALL_ASSIGNED);
}

TEST_F(SecurityTokenTest, TheTokenIsOpenedOnlyWithTheRightsAskedFor) {
    HANDLE queryOnly = nullptr;
    ASSERT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &queryOnly));
    TOKEN_PRIVILEGES state{1, {{Luid(L"SeBackupPrivilege"), SE_PRIVILEGE_ENABLED}}};
    // A handle opened for query alone cannot adjust privileges, and the privilege stays disabled.
    EXPECT_FALSE(AdjustTokenPrivileges(queryOnly, false, &state, 0, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(IsPrivilegeEnabled(L"SeBackupPrivilege"));
    CloseHandle(queryOnly);
}

// The caller, any user, is one of the Users and of Everyone, and not the system.
void ExpectTheMembershipsOfAUser() {
    const struct {
        const char* group;
        Sid sid;
        bool member;
    } groups[] = {{"Users", Users(), true}, {"Everyone", Everyone(), true}, {"System", System(), false}};
    for (const auto& group : groups) {
        // Starts opposite to the expected answer, so a call that did not write member would fail.
        // A null token means the caller's own token.
        bool member = !group.member;
        ASSERT_TRUE(CheckTokenMembership(nullptr, group.sid.get(), &member)) << group.group;
        EXPECT_EQ(member, group.member) << group.group;
    }
}

TEST_F(SecurityTokenTest, AdministratorsCountOnlyForAnElevatedAdministrator) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    struct Case {
        const char* administrator;
        const char* elevated;
        bool admin;
    };
    const std::vector<Case> cases{
        {"yes", "yes", true}, {"yes", "no", false}, {"no", "yes", false}, {"no", "no", false},
    };
    const Sid admins = Admins();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.administrator) + "/" + c.elevated);
        ASSERT_TRUE(setSetting("token.administrator", c.administrator));
        ASSERT_TRUE(setSetting("token.elevated", c.elevated));
        // Same approach: the initial value is the opposite of the expected result.
        bool member = !c.admin;
        ASSERT_TRUE(CheckTokenMembership(nullptr, admins.get(), &member));
        EXPECT_EQ(member, c.admin);
        // Whatever the administrator and elevation settings, the ordinary memberships stay the
        // same.
        ExpectTheMembershipsOfAUser();
    }
}

TEST_F(SecurityTokenTest, MembershipIsOfTheCallerOrOfAnImpersonationToken) {
    ExpectTheMembershipsOfAUser();
    // The process's own token is a primary one.
    bool member = false;
    // The process token is a primary token, so it is refused here; only a null handle or an
    // impersonation token is accepted.
    EXPECT_FALSE(CheckTokenMembership(token_, Users().get(), &member));
    EXPECT_EQ(GetLastError(), ERROR_NO_IMPERSONATION_TOKEN);
}

}  // namespace
