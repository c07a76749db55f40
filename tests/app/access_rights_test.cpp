// Granting Users access: the new entry replaces every entry Users had, sits
// between the explicit and the inherited entries, keeps the DACL's
// inheritance state, and the fall-backs for a system without some security
// functions.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/access_rights.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/security.h"
#include "tests/support/dacl_text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

using namespace platform;

// Wine keeps no descriptor with a file: it makes one from the file's Unix
// permission bits.
constexpr const char* kNoFileDescriptors =
    "a file's DACL is made from its Unix permission bits: the DACL set is not kept and nothing is inherited";

// Every test works on this folder, which SetUp creates; the inheriting-folder test relies on what
// a new folder here inherits.
constexpr const wchar_t* kFolder = L"C:\\ProgramData\\Quillon";
// These flags pass an entry down to both files and subfolders; in SDDL they read OICI.
constexpr BYTE kEverywhere = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;

// An entry of a starting DACL: the account by its SDDL alias.
struct Entry {
    BYTE type;
    BYTE flags;
    DWORD mask;
    // This must be one of the four aliases Sids builds; operator[] returns null for any other.
    const char* account;  // "BU", "BA", "SY" or "WD"
};

// Owns the SIDs the cases name and frees them on destruction; copying is deleted so each SID is
// freed once.
class Sids {
public:
    Sids() {
        // Each alias is built from an authority, the number of subauthorities and their values;
        // unused subauthority slots are passed as zero.
        make("BU", SECURITY_NT_AUTHORITY, 2, 32, 545);
        make("BA", SECURITY_NT_AUTHORITY, 2, 32, 544);
        make("SY", SECURITY_NT_AUTHORITY, 1, 18, 0);
        make("WD", SECURITY_WORLD_SID_AUTHORITY, 1, 0, 0);
    }
    Sids(const Sids&) = delete;
    Sids& operator=(const Sids&) = delete;
    ~Sids() {
        for (auto& [name, sid] : sids_) FreeSid(sid);
    }
    PSID operator[](const std::string& name) const {
        for (const auto& [n, sid] : sids_) {
            if (n == name) return sid;
        }
        return nullptr;
    }

private:
    void make(const char* name, SID_IDENTIFIER_AUTHORITY authority, BYTE count, DWORD a, DWORD b) {
        PSID sid = nullptr;
        EXPECT_TRUE(AllocateAndInitializeSid(&authority, count, a, b, 0, 0, 0, 0, 0, 0, &sid));
        sids_.emplace_back(name, sid);
    }
    std::vector<std::pair<std::string, PSID>> sids_;
};

std::string Sddl(const std::wstring& path) { return testing_support::DaclText(path); }

// Replaces the object's DACL; nullDacl writes a present but null DACL.
void WriteDacl(const std::wstring& path, const std::vector<Entry>& entries, SECURITY_DESCRIPTOR_CONTROL control,
               bool nullDacl = false) {
    // The SIDs only need to live until the entries are copied into the ACL below.
    const Sids sids;
    // The ACL is built in place in a 512-byte buffer, which is enough for the at most six entries
    // of any case.
    std::vector<BYTE> buffer(512);
    auto* acl = reinterpret_cast<PACL>(buffer.data());
    ASSERT_TRUE(InitializeAcl(acl, 512, ACL_REVISION));
    for (const auto& e : entries) {
        const bool added = e.type == ACCESS_ALLOWED_ACE_TYPE
                               ? AddAccessAllowedAceEx(acl, ACL_REVISION, e.flags, e.mask, sids[e.account])
                               : AddAccessDeniedAceEx(acl, ACL_REVISION, e.flags, e.mask, sids[e.account]);
        ASSERT_TRUE(added);
    }
    // A minimum-length descriptor holds only pointers to the DACL, so acl and buffer must outlive
    // the SetFileSecurityW call; alignas suits those pointer fields.
    alignas(void*) std::array<BYTE, SECURITY_DESCRIPTOR_MIN_LENGTH> descriptor{};
    ASSERT_TRUE(InitializeSecurityDescriptor(descriptor.data(), SECURITY_DESCRIPTOR_REVISION));
    // With nullDacl the DACL is present but null, which the system reads as no access control at
    // all; otherwise the built ACL is set and marked as not defaulted.
    ASSERT_TRUE(SetSecurityDescriptorDacl(descriptor.data(), true, nullDacl ? nullptr : acl, false));
    // Mask and bits are the same control value, so each given bit (protected, auto-inherited) is
    // set and no other bit is touched.
    ASSERT_TRUE(SetSecurityDescriptorControl(descriptor.data(), control, control));
    ASSERT_TRUE(SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data()));
}

// These short names keep the case tables narrow: A is an allow entry and D is a deny entry.
constexpr BYTE A = ACCESS_ALLOWED_ACE_TYPE;
constexpr BYTE D = ACCESS_DENIED_ACE_TYPE;

class GrantUsersAccessTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(CreateDirectoryW(kFolder));
    }

    // Runs body in a new process of this test program, where no advapi32
    // function has been resolved yet, with the given exports hidden; body
    // returns what went wrong, empty when all is well.
    void ExpectInFreshProcess(const char* hiddenExports, const std::function<std::string()>& body) {
        // The threadsafe style re-runs the test program from the start for the death-test
        // statement instead of forking, so no advapi32 function has been resolved yet in the child
        // and the hidden-export setting takes effect.
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The child hides the exports, runs body, removes its machine files, prints any problem to
        // stderr and exits with 1 when there is one; the parent only checks for exit code 0.
        EXPECT_EXIT(
            {
                (void)setSetting("system.missing-exports", hiddenExports);
                const std::string problem = body();
                std::error_code ec;
                std::filesystem::remove(machineDirectory() / "drive_z", ec);
                std::filesystem::remove_all(machineDirectory().parent_path(), ec);
                std::fprintf(stderr, "%s", problem.c_str());
                std::exit(problem.empty() ? 0 : 1);
            },
            ::testing::ExitedWithCode(0), "");
    }
};

TEST_F(GrantUsersAccessTest, TheNewEntryReplacesUsersEntriesBetweenExplicitAndInheritedOnes) {
    SKIP_UNDER_WINE(kNoFileDescriptors);
    struct Case {
        const char* what;
        std::vector<Entry> before;
        SECURITY_DESCRIPTOR_CONTROL control;
        const char* after;
    };
    // In every case each Users entry, whether allow or deny, explicit or inherited, disappears,
    // and one (A;OICI;FA;;;BU) entry follows the explicit entries and precedes the inherited ones.
    // In the first case, the three BU entries vanish and the new one lands between BA's explicit
    // entry and SY's inherited one.
    const std::vector<Case> cases{
        {"allow and deny entries for Users among others, auto-inherited",
         {{D, 0, FILE_GENERIC_WRITE, "BU"},
          {A, 0, FILE_ALL_ACCESS, "BA"},
          {A, kEverywhere, FILE_GENERIC_READ, "BU"},
          {A, INHERITED_ACE, FILE_ALL_ACCESS, "SY"},
          {A, INHERITED_ACE, FILE_GENERIC_EXECUTE, "BU"},
          {D, INHERITED_ACE, DELETE, "WD"}},
         SE_DACL_AUTO_INHERITED,
         "D:AI(A;;FA;;;BA)(A;OICI;FA;;;BU)(A;ID;FA;;;SY)(D;ID;SD;;;WD)"},
        {"protected", {{A, 0, FILE_ALL_ACCESS, "BA"}}, SE_DACL_PROTECTED, "D:P(A;;FA;;;BA)(A;OICI;FA;;;BU)"},
        {"protected and auto-inherited", {{A, 0, FILE_ALL_ACCESS, "BA"}}, SE_DACL_PROTECTED | SE_DACL_AUTO_INHERITED,
         "D:AI(A;;FA;;;BA)(A;OICI;FA;;;BU)"},
        {"neither", {{A, 0, FILE_ALL_ACCESS, "SY"}}, 0, "D:(A;;FA;;;SY)(A;OICI;FA;;;BU)"},
        {"only inherited entries", {{A, INHERITED_ACE, FILE_ALL_ACCESS, "SY"}}, SE_DACL_AUTO_INHERITED,
         "D:AI(A;OICI;FA;;;BU)(A;ID;FA;;;SY)"},
        {"only Users", {{A, 0, FILE_GENERIC_READ, "BU"}, {A, INHERITED_ACE, FILE_GENERIC_READ, "BU"}}, 0,
         "D:(A;OICI;FA;;;BU)"},
        {"empty", {}, 0, "D:(A;OICI;FA;;;BU)"},
    };
    for (const auto& c : cases) {
        WriteDacl(kFolder, c.before, c.control);
        // The shared-folder mask and flags appear in the expected strings as FA with OICI.
        EXPECT_TRUE(app::GrantUsersAccess(kFolder, app::kSharedFolderAccess, app::kSharedFolderAceFlags))
            << c.what;
        EXPECT_EQ(Sddl(kFolder), c.after) << c.what;
    }
}

TEST_F(GrantUsersAccessTest, AFolderThatInheritsKeepsTheOtherAccountsInheritedEntries) {
    SKIP_UNDER_WINE(kNoFileDescriptors);
    // What a folder the installer makes in ProgramData inherits.
    ASSERT_EQ(Sddl(kFolder),
              "D:AI(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;ID;FA;;;BA)(A;OICIIOID;GA;;;CO)(A;OICIID;0x1200a9;;;BU)"
              "(A;CIID;DCLCRPCR;;;BU)");
    // Both inherited Users entries are dropped, while the other accounts' inherited entries stay
    // in their order after the new explicit entry.
    const char* granted =
        "D:AI(A;OICI;FA;;;BU)(A;OICIID;FA;;;SY)(A;OICIID;FA;;;BA)(A;ID;FA;;;BA)(A;OICIIOID;GA;;;CO)";
    ASSERT_TRUE(app::GrantUsersAccess(kFolder, app::kSharedFolderAccess, app::kSharedFolderAceFlags));
    EXPECT_EQ(Sddl(kFolder), granted);
    // Twice leaves one entry.
    ASSERT_TRUE(app::GrantUsersAccess(kFolder, app::kSharedFolderAccess, app::kSharedFolderAceFlags));
    EXPECT_EQ(Sddl(kFolder), granted);

    // What is created below afterwards inherits the grant.
    ASSERT_TRUE(CreateDirectoryW(L"C:\\ProgramData\\Quillon\\Textures"));
    // The OICI flags make the grant flow down, so the new subfolder carries it as an inherited
    // entry with ID added.
    EXPECT_NE(Sddl(L"C:\\ProgramData\\Quillon\\Textures").find("(A;OICIID;FA;;;BU)"), std::string::npos);
}

TEST_F(GrantUsersAccessTest, AUserDataFileGetsReadChangeAndDeleteWithoutInheritance) {
    SKIP_UNDER_WINE(kNoFileDescriptors);
    // The file is made inside the folder, so it picks up the inherited SY and BA entries that the
    // expected DACL shows.
    HANDLE file = CreateFileW(L"C:\\ProgramData\\Quillon\\user.dat", GENERIC_WRITE, 0, CREATE_NEW, 0);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    ASSERT_TRUE(app::GrantUsersAccess(L"C:\\ProgramData\\Quillon\\user.dat", app::kUserDataFileAccess,
                                          app::kUserDataFileAceFlags));
    // The user-data entry has no OI or CI, since nothing lies below a file, and it carries the
    // requested mask as given.
    EXPECT_EQ(Sddl(L"C:\\ProgramData\\Quillon\\user.dat"),
              "D:AI(A;;0x13019f;;;BU)(A;ID;FA;;;SY)(A;ID;FA;;;BA)(A;ID;FA;;;BA)");
}

// A NULL DACL lets everyone in: the new DACL keeps that for Everyone (with
// the Users entry's inheritance) and adds the Users entry, so that
// Administrators and SYSTEM do not lose the object.
TEST_F(GrantUsersAccessTest, ANullDaclKeepsEveryoneIn) {
    SKIP_UNDER_WINE(kNoFileDescriptors);
    const std::wstring file = L"C:\\ProgramData\\Quillon\\user.dat";
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, 0, CREATE_NEW, 0);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    CloseHandle(handle);
    struct Case {
        const char* what;
        std::wstring path;
        DWORD mask;
        BYTE flags;
        const char* after;
    };
    const std::vector<Case> cases{
        {"shared folder", kFolder, app::kSharedFolderAccess, app::kSharedFolderAceFlags,
         "D:(A;OICI;FA;;;WD)(A;OICI;FA;;;BU)"},
        {"user data file", file, app::kUserDataFileAccess, app::kUserDataFileAceFlags,
         "D:(A;;FA;;;WD)(A;;0x13019f;;;BU)"},
    };
    for (const auto& c : cases) {
        WriteDacl(c.path, {}, 0, /*nullDacl=*/true);
        ASSERT_EQ(Sddl(c.path), "D:NO_ACCESS_CONTROL") << c.what;
        EXPECT_TRUE(app::GrantUsersAccess(c.path, c.mask, c.flags)) << c.what;
        // Everyone keeps the full access the null DACL gave, with the Users entry's flags (OICI
        // for the folder, none for the file), and the Users entry follows with the requested mask.
        EXPECT_EQ(Sddl(c.path), c.after) << c.what;
    }
}

TEST_F(GrantUsersAccessTest, AMissingPathFails) {
    EXPECT_FALSE(app::GrantUsersAccess(L"C:\\ProgramData\\Missing", app::kSharedFolderAccess,
                                           app::kSharedFolderAceFlags));
    // A missing object gives false, and the grant does not create it: the host path behind that
    // name stays absent.
    EXPECT_FALSE(std::filesystem::exists(host(L"C:\\ProgramData\\Missing")));
}

TEST_F(GrantUsersAccessTest, WithoutAddAccessAllowedAceExTheEntryHasNoInheritance) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    // Without the Ex function the grant still succeeds, but the Users entry is written without
    // OICI; rfind at position 0 checks only the start of the SDDL.
    ExpectInFreshProcess("advapi32.dll!AddAccessAllowedAceEx", [] {
        if (!app::GrantUsersAccess(kFolder, app::kSharedFolderAccess, app::kSharedFolderAceFlags)) {
            return std::string("grant failed");
        }
        const std::string sddl = Sddl(kFolder);
        return sddl.rfind("D:AI(A;;FA;;;BU)(A;OICIID;FA;;;SY)", 0) == 0 ? std::string() : sddl;
    });
}

TEST_F(GrantUsersAccessTest, WithoutSetSecurityDescriptorControlTheInheritanceStateIsLost) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    ExpectInFreshProcess("advapi32.dll!SetSecurityDescriptorControl", [] {
        if (!app::GrantUsersAccess(kFolder, app::kSharedFolderAccess, app::kSharedFolderAceFlags)) {
            return std::string("grant failed");
        }
        const std::string sddl = Sddl(kFolder);
        // The grant succeeds, but the result starts with D: rather than D:AI, while the inherited
        // entries keep their place after the new one.
        return sddl.rfind("D:(A;OICI;FA;;;BU)(A;OICIID;FA;;;SY)", 0) == 0 ? std::string() : sddl;
    });
}

TEST_F(GrantUsersAccessTest, AMissingFunctionFailsAndLeavesTheObjectUnchanged) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    // With both ways of adding an allow entry hidden, the grant must fail and the SDDL read before
    // must match the one after, so nothing was written.
    ExpectInFreshProcess("advapi32.dll!AddAccessAllowedAce,advapi32.dll!AddAccessAllowedAceEx", [] {
        const std::string before = Sddl(kFolder);
        if (app::GrantUsersAccess(kFolder, app::kSharedFolderAccess, app::kSharedFolderAceFlags)) {
            return std::string("grant succeeded");
        }
        // Any difference is returned as the new SDDL, which the child then prints to stderr.
        return Sddl(kFolder) == before ? std::string() : "changed to " + Sddl(kFolder);
    });
}

}  // namespace
