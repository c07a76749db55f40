// What the elevated run may read as instructions: a file that it and its
// folder leave to SYSTEM, Administrators and TrustedInstaller alone.

#include "app/trusted_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/access_rights.h"
#include "app/protected_access.h"
#include "platform/file.h"
#include "platform/security.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

using namespace platform;
using app::GrantUsersAccess;
using app::kSharedFolderAccess;
using app::kSharedFolderAceFlags;
using app::kUserDataFileAccess;
using app::kUserDataFileAceFlags;

class TrustedFileTest : public testing_support::MachineTest {};

TEST_F(TrustedFileTest, OnlyWhatNoStandardUserCanChangeIsTrusted) {
    SKIP_UNDER_WINE("a file's owner and list are made from its Unix owner and permission bits");
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    const std::wstring profile = L"C:\\Users\\" + Utf8ToWide(*setting("user.name"));
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Program Files (x86)\\Quillon"));
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Tools"));
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Program Files (x86)\\Shared"));
    ASSERT_TRUE(GrantUsersAccess(L"C:\\Program Files (x86)\\Shared", kSharedFolderAccess, kSharedFolderAceFlags));
    // The administrators' alone, but below a folder of C:\\ that users may
    // rename, and so put back with a log of their own in it.
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Custom"));
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Custom\\Carpentix"));
    ASSERT_TRUE(app::ProtectForSystemAndAdministrators(L"C:\\Custom\\Carpentix",
                                                       OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE));
    struct Case {
        std::wstring path;
        bool trusted;
    };
    const std::vector<Case> cases{
        {L"C:\\Program Files (x86)\\Quillon\\Uninstall.ulog", true},
        {L"C:\\Windows\\SysWOW64\\Uninstall.ulog", true},
        // The user's own folders, and one Authenticated Users may modify.
        {profile + L"\\Downloads\\Uninstall.ulog", false},
        {profile + L"\\AppData\\Local\\Temp\\Uninstall.ulog", false},
        {L"C:\\Tools\\Uninstall.ulog", false},
        // The folder lets Users in, though the file would not.
        {L"C:\\Program Files (x86)\\Shared\\Uninstall.ulog", false},
        {L"C:\\Program Files (x86)\\Quillon\\missing.ulog", false},
        {L"C:\\Custom\\Carpentix\\Uninstall.ulog", false},
    };
    for (const auto& c : cases) {
        if (c.path.find(L"missing") == std::wstring::npos) writeFile(c.path, "log");
        EXPECT_EQ(app::IsTrustedFile(c.path), c.trusted) << WideToUtf8(c.path);
    }
    // In a trusted folder, a file Users may write is not trusted either.
    const std::wstring granted = L"C:\\Program Files (x86)\\Quillon\\granted.ulog";
    writeFile(granted, "log");
    ASSERT_TRUE(GrantUsersAccess(granted, kUserDataFileAccess, kUserDataFileAceFlags));
    EXPECT_FALSE(app::IsTrustedFile(granted));
}

}  // namespace
