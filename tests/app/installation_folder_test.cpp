// The installation folder and the folders made for an installation: closed
// to standard users from the moment they exist, outside the user's own
// folders; an unsafe folder told apart.

#include "app/installation_folder.h"

#include <gtest/gtest.h>

#include <string>

#include "app/trusted_file.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/security.h"
#include "platform/text.h"
#include "tests/support/dacl_text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

using namespace platform;

constexpr const char* kNoOwners = "a file's owner and list are made from its Unix owner and permission bits";

class InstallationFolderTest : public testing_support::MachineTest {
protected:
    std::wstring profile() const { return L"C:\\Users\\" + Utf8ToWide(*setting("user.name")); }
};

TEST_F(InstallationFolderTest, NewFoldersAreClosedToUsersOutsideTheirOwnFolders) {
    SKIP_UNDER_WINE(kNoOwners);
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    // Below C:\ a folder would let Authenticated Users modify what it holds.
    ASSERT_TRUE(app::CreateInstallationFolder(L"C:\\Apps"));
    ASSERT_TRUE(app::CreateInstallationFolder(L"C:\\Apps\\Carpentix 7"));
    EXPECT_TRUE(app::IsSafeInstallFolder(L"C:\\Apps\\Carpentix 7"));
    EXPECT_EQ(testing_support::DaclText(L"C:\\Apps\\Carpentix 7"),
              "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)");
    writeFile(L"C:\\Apps\\Carpentix 7\\Carpentix.exe", "program");
    EXPECT_TRUE(app::IsTrustedFile(L"C:\\Apps\\Carpentix 7\\Carpentix.exe"));

    // The user's own folders stay theirs: the new folder inherits.
    const std::wstring own = profile() + L"\\AppData\\Roaming\\Quillon";
    EXPECT_TRUE(app::IsInUsersOwnFolders(own));
    ASSERT_TRUE(app::CreateInstallationFolder(own));
    EXPECT_EQ(testing_support::DaclText(own).rfind("D:P", 0), std::string::npos) << testing_support::DaclText(own);

    EXPECT_FALSE(app::CreateInstallationFolder(L"C:\\Apps"));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
}

TEST_F(InstallationFolderTest, AFolderAUserCouldChangeOrMoveIsUnsafe) {
    SKIP_UNDER_WINE(kNoOwners);
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Tools"));  // inherits C:\'s Modify for Authenticated Users
    ASSERT_TRUE(app::CreateInstallationFolder(L"C:\\Tools\\Carpentix 7"));
    ASSERT_TRUE(app::CreateInstallationFolder(L"C:\\Safe"));
    struct Case {
        std::wstring folder;
        bool safe;
    };
    for (const Case& c : {Case{L"C:\\Program Files (x86)\\Quillon\\Carpentix 7", true}, Case{L"C:\\Safe\\New", true},
                          Case{L"C:\\Safe", true}, Case{L"C:\\Tools", false},
                          // Closed itself, but users may move it away and put their own in its place.
                          Case{L"C:\\Tools\\Carpentix 7", false}, Case{L"C:\\Tools\\New", false},
                          Case{profile() + L"\\Downloads\\Carpentix 7", false}}) {
        EXPECT_EQ(app::IsSafeInstallFolder(c.folder), c.safe) << WideToUtf8(c.folder);
    }
}

}  // namespace
