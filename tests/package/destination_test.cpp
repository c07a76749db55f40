// Destination folders: folder macros resolved to real folders, the shared
// data folders recorded on the way, and the access grant those folders get
// once a file is about to be created in or below them.

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "package/compress_error.h"
#include "package/destination.h"
#include "platform/file.h"
#include "platform/security.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "tests/support/dacl_text.h"
#include "tests/support/machine_fixture.h"

namespace {

using package::GetSpecialFolder;
using package::GrantSharedFolders;
using package::RecordSharedFolder;
using package::ResolveDestination;
using package::SharedFolders;

constexpr const wchar_t* kInstall = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
constexpr const wchar_t* kTemporary = L"C:\\Temp\\Work";
constexpr const wchar_t* kExamples = L"Carpentix Examples";

// The explicit entry a shared folder gets: Users, full control, inherited
// by files and subfolders.
constexpr const wchar_t* kUsersGrant = L"(A;OICI;FA;;;BU)";

// A machine whose per-user shell folders have known paths.
class DestinationTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // Every case starts from per-user shell folders set for it.
        SKIP_UNLESS_SETTINGS_ARE_OWN();
        Set("folder.appdata", "C:\\Users\\Ann\\AppData\\Roaming");
        Set("folder.personal", "C:\\Users\\Ann\\Documents");
        Set("folder.desktopdirectory", "C:\\Users\\Ann\\Desktop");
    }

    static void Set(const char* name, const char* value) { ASSERT_TRUE(setSetting(name, value)); }

    static std::vector<std::wstring> Paths(const SharedFolders& folders) {
        std::vector<std::wstring> paths;
        for (const auto& folder : folders) paths.push_back(folder.path);
        return paths;
    }

    void MakeFolder(const std::wstring& path) const { std::filesystem::create_directories(host(path)); }

    static std::wstring Dacl(const std::wstring& path) { return platform::Utf8ToWide(testing_support::DaclText(path)); }

    static bool HasUsersGrant(const std::wstring& path) { return Dacl(path).find(kUsersGrant) != std::wstring::npos; }

    // Replaces the folder's DACL by an empty one, so that a later grant shows.
    static void ClearDacl(const std::wstring& path) {
        alignas(platform::ACL) std::array<platform::BYTE, sizeof(platform::ACL)> acl{};
        auto* list = reinterpret_cast<platform::PACL>(acl.data());
        ASSERT_TRUE(platform::InitializeAcl(list, sizeof(platform::ACL), platform::ACL_REVISION));
        alignas(void*) std::array<platform::BYTE, platform::SECURITY_DESCRIPTOR_MIN_LENGTH> descriptor{};
        ASSERT_TRUE(platform::InitializeSecurityDescriptor(descriptor.data(), platform::SECURITY_DESCRIPTOR_REVISION));
        ASSERT_TRUE(platform::SetSecurityDescriptorDacl(descriptor.data(), true, list, false));
        ASSERT_TRUE(platform::SetFileSecurityW(path.c_str(), platform::DACL_SECURITY_INFORMATION, descriptor.data()));
        ASSERT_FALSE(HasUsersGrant(path));
    }
};

// ---- resolving destinations ------------------------------------------------------

struct ResolveCase {
    const char* what;
    std::wstring destination;
    std::wstring sampleFolder;
    std::wstring temporaryFolder;
    std::wstring folder;
    std::vector<std::wstring> recorded;
};

class ResolveDestinationTest : public DestinationTest, public ::testing::WithParamInterface<ResolveCase> {};

TEST_P(ResolveDestinationTest, GivesTheFolderAndRecordsTheSharedOnes) {
    const auto& c = GetParam();
    SharedFolders shared;
    EXPECT_EQ(ResolveDestination(c.destination, {kInstall, c.sampleFolder, c.temporaryFolder}, shared), c.folder)
        << c.what;
    EXPECT_EQ(Paths(shared), c.recorded) << c.what;
    for (const auto& folder : shared) EXPECT_FALSE(folder.granted) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Macros, ResolveDestinationTest,
    ::testing::Values(
        ResolveCase{"shipped languages", L"<InstallPath>\\Lang", kExamples, kTemporary,
                    std::wstring(kInstall) + L"\\Lang", {}},
        ResolveCase{"installation folder itself", L"<InstallPath>", kExamples, kTemporary, kInstall, {}},
        ResolveCase{"shipped shared data",
                    L"<CommonData>\\Quillon\\Carpentix 7",
                    kExamples,
                    kTemporary,
                    L"C:\\ProgramData\\Quillon\\Carpentix 7",
                    {L"C:\\ProgramData\\Quillon", L"C:\\ProgramData\\Quillon\\Carpentix 7"}},
        ResolveCase{"separators of any kind",
                    L"<CommonData>//Quillon\\\\Carpentix 7\\",
                    kExamples,
                    kTemporary,
                    L"C:\\ProgramData\\Quillon\\Carpentix 7",
                    {L"C:\\ProgramData\\Quillon", L"C:\\ProgramData\\Quillon\\Carpentix 7"}},
        ResolveCase{"the shared base itself is never recorded", L"<CommonData>", kExamples, kTemporary,
                    L"C:\\ProgramData", {}},
        ResolveCase{"shipped user data records nothing", L"<UserData>\\Quillon\\Carpentix 7", kExamples,
                    kTemporary, L"C:\\Users\\Ann\\AppData\\Roaming\\Quillon\\Carpentix 7", {}},
        ResolveCase{"shared documents",
                    L"<CommonDocuments>\\Quillon",
                    kExamples,
                    kTemporary,
                    L"C:\\Users\\Public\\Documents\\Quillon",
                    {L"C:\\Users\\Public\\Documents\\Quillon"}},
        ResolveCase{"shared desktop",
                    L"<CommonDesktop>\\Quillon",
                    kExamples,
                    kTemporary,
                    L"C:\\Users\\Public\\Desktop\\Quillon",
                    {L"C:\\Users\\Public\\Desktop\\Quillon"}},
        ResolveCase{"own documents", L"<Documents>\\Quillon", kExamples, kTemporary,
                    L"C:\\Users\\Ann\\Documents\\Quillon", {}},
        ResolveCase{"own desktop", L"<Desktop>\\Quillon", kExamples, kTemporary, L"C:\\Users\\Ann\\Desktop\\Quillon",
                    {}},
        ResolveCase{"program files", L"<ProgramFiles>\\Quillon", kExamples, kTemporary,
                    L"C:\\Program Files (x86)\\Quillon", {}},
        ResolveCase{"common files", L"<ProgramCommon>\\Quillon", kExamples, kTemporary,
                    L"C:\\Program Files (x86)\\Common Files\\Quillon", {}},
        ResolveCase{"windows folder", L"<WinDir>\\Fonts", kExamples, kTemporary, L"C:\\Windows\\Fonts", {}},
        ResolveCase{"system folder", L"<System>", kExamples, kTemporary, L"C:\\Windows\\SysWOW64", {}},
        ResolveCase{"temporary folder", L"<Temporary>\\DirectX", kExamples, kTemporary,
                    L"C:\\Temp\\Work\\DirectX", {}},
        ResolveCase{"empty temporary folder", L"<Temporary>", kExamples, L"", kInstall, {}},
        ResolveCase{"empty sample folder", L"<SamplePath>\\Sub", L"", kTemporary, L"C:\\Users\\Public\\Desktop\\Sub",
                    {}},
        ResolveCase{"absolute sample folder", L"<SamplePath>", L"D:\\Examples", kTemporary, L"D:\\Examples", {}},
        ResolveCase{"sample folder on a share", L"<SamplePath>\\Sub", L"\\\\server\\share\\Ex", kTemporary,
                    L"\\\\server\\share\\Ex\\Sub", {}},
        ResolveCase{"relative sample folder",
                    L"<SamplePath>",
                    kExamples,
                    kTemporary,
                    L"C:\\Users\\Public\\Desktop\\Carpentix Examples",
                    {L"C:\\Users\\Public\\Desktop\\Carpentix Examples"}},
        ResolveCase{"relative sample folder with Sub",
                    L"<SamplePath>\\Sub",
                    kExamples,
                    kTemporary,
                    L"C:\\Users\\Public\\Desktop\\Carpentix Examples\\Sub",
                    {L"C:\\Users\\Public\\Desktop\\Carpentix Examples"}},
        ResolveCase{"macro names are case-sensitive", L"<installpath>\\Lang", kExamples, kTemporary, L"Lang", {}},
        ResolveCase{"unknown macro", L"<Unknown>\\Data", kExamples, kTemporary, L"Data", {}},
        ResolveCase{"unknown macro alone", L"<Unknown>", kExamples, kTemporary, L"", {}},
        ResolveCase{"absolute path", L"C:\\Tools", kExamples, kTemporary, L"C:\\Tools", {}},
        ResolveCase{"relative path kept as written", L"Tools//x\\", kExamples, kTemporary, L"Tools//x\\", {}},
        ResolveCase{"macro after a root separator", L"\\<InstallPath>\\x", kExamples, kTemporary,
                    L"\\<InstallPath>\\x", {}},
        ResolveCase{"angle brackets not closing the element", L"<InstallPath\\x", kExamples, kTemporary,
                    L"<InstallPath\\x", {}},
        ResolveCase{"empty destination", L"", kExamples, kTemporary, L"", {}}));

TEST_F(DestinationTest, RecordsEachSharedFolderOnceWhateverItsSpelling) {
    SharedFolders shared;
    ResolveDestination(L"<CommonData>\\Quillon\\Materials", {kInstall, kExamples, kTemporary}, shared);
    ResolveDestination(L"<CommonData>\\QUILLON\\Textures", {kInstall, kExamples, kTemporary}, shared);
    ResolveDestination(L"<CommonData>\\Quillon\\Materials", {kInstall, kExamples, kTemporary}, shared);
    ResolveDestination(L"<SamplePath>\\A", {kInstall, kExamples, kTemporary}, shared);
    ResolveDestination(L"<SamplePath>\\B", {kInstall, kExamples, kTemporary}, shared);
    EXPECT_EQ(Paths(shared), (std::vector<std::wstring>{L"C:\\ProgramData\\Quillon",
                                                        L"C:\\ProgramData\\Quillon\\Materials",
                                                        L"C:\\ProgramData\\QUILLON\\Textures",
                                                        L"C:\\Users\\Public\\Desktop\\Carpentix Examples"}));

    // An existing folder met through another of its names counts as well.
    MakeFolder(L"C:\\ProgramData\\Quillon");
    RecordSharedFolder(shared, L"c:/programdata//quillon/");
    EXPECT_EQ(shared.size(), 4u);
}

// ---- the folder an entry is written into ------------------------------------------

struct EntryFolderCase {
    const char* what;
    std::wstring destination;
    std::wstring installFolder;
    std::wstring sampleFolder;
    std::wstring temporaryFolder;
    std::wstring folder;  // empty: refused with unexpected_error
};

class EntryFolderTest : public DestinationTest, public ::testing::WithParamInterface<EntryFolderCase> {};

// A destination that climbs with "." or "..", or a folder that is not a full
// path (it would be taken relative to the elevated process's current
// folder), is refused, and nothing is recorded for it.
TEST_P(EntryFolderTest, IsAFullPathThatNeverClimbs) {
    const auto& c = GetParam();
    SharedFolders shared;
    const package::Destinations folders{c.installFolder, c.sampleFolder, c.temporaryFolder};
    if (!c.folder.empty()) {
        EXPECT_EQ(package::ResolveEntryFolder(c.destination, folders, shared), c.folder) << c.what;
        return;
    }
    try {
        const std::wstring folder = package::ResolveEntryFolder(c.destination, folders, shared);
        ADD_FAILURE() << c.what << ": gave " << platform::WideToUtf8(folder);
    } catch (const std::system_error& e) {
        EXPECT_EQ(e.code(), package::make_error_code(package::compress_errc::unexpected_error)) << c.what;
    }
    EXPECT_EQ(Paths(shared), std::vector<std::wstring>{}) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EntryFolderTest,
    ::testing::Values(
        // Placed where they say.
        EntryFolderCase{"shipped languages", L"<InstallPath>\\Lang", kInstall, kExamples, kTemporary,
                        std::wstring(kInstall) + L"\\Lang"},
        EntryFolderCase{"relative sample folder on the all-users desktop", L"<SamplePath>\\Textures", kInstall,
                        kExamples, kTemporary, L"C:\\Users\\Public\\Desktop\\Carpentix Examples\\Textures"},
        EntryFolderCase{"sample folder on a share", L"<SamplePath>", kInstall, L"\\\\server\\share\\Ex",
                        kTemporary, L"\\\\server\\share\\Ex"},
        EntryFolderCase{"absolute plain path", L"C:\\Tools", kInstall, kExamples, kTemporary, L"C:\\Tools"},
        EntryFolderCase{"dots inside names", L"<InstallPath>\\v1.2\\.config\\a..b", kInstall, kExamples,
                        kTemporary, std::wstring(kInstall) + L"\\v1.2\\.config\\a..b"},
        // Climbing out of their folder.
        EntryFolderCase{"out of the shared data to the drive root", L"<CommonData>\\..\\..\\Windows", kInstall,
                        kExamples, kTemporary, L""},
        EntryFolderCase{"out of the installation folder into the system folder",
                        L"<InstallPath>\\..\\..\\..\\Windows\\SysWOW64", kInstall, kExamples, kTemporary,
                        L""},
        EntryFolderCase{"a single dot", L"<InstallPath>\\.\\Lang", kInstall, kExamples, kTemporary, L""},
        EntryFolderCase{"forward slashes", L"<SamplePath>/../../Windows", kInstall, kExamples, kTemporary, L""},
        EntryFolderCase{"a plain path", L"C:\\Program Files (x86)\\..\\Windows", kInstall, kExamples,
                        kTemporary, L""},
        EntryFolderCase{"three dots", L"<InstallPath>\\...", kInstall, kExamples, kTemporary, L""},
        EntryFolderCase{"dots and a blank", L"<InstallPath>\\.. \\x", kInstall, kExamples, kTemporary, L""},
        EntryFolderCase{"a device path", L"\\\\.\\C:\\Windows", kInstall, kExamples, kTemporary, L""},
        // Not a full path: relative to wherever the process runs.
        EntryFolderCase{"macro in another letter case", L"<installpath>\\Lang", kInstall, kExamples, kTemporary,
                        L""},
        EntryFolderCase{"unknown macro followed by more", L"<Unknown>\\Data", kInstall, kExamples, kTemporary,
                        L""},
        EntryFolderCase{"unknown macro alone", L"<Unknown>", kInstall, kExamples, kTemporary, L""},
        EntryFolderCase{"empty destination", L"", kInstall, kExamples, kTemporary, L""},
        EntryFolderCase{"relative plain path", L"Tools\\x", kInstall, kExamples, kTemporary, L""},
        EntryFolderCase{"root without drive", L"\\Tools", kInstall, kExamples, kTemporary, L""},
        EntryFolderCase{"drive without root", L"C:Tools", kInstall, kExamples, kTemporary, L""},
        EntryFolderCase{"a server without share", L"\\\\server", kInstall, kExamples, kTemporary, L""},
        EntryFolderCase{"relative installation folder", L"<InstallPath>\\Lang", L"Carpentix 7", kExamples,
                        kTemporary, L""},
        EntryFolderCase{"temporary folder falling back to a relative installation folder", L"<Temporary>",
                        L"Carpentix 7", kExamples, L"", L""}),
    [](const auto& test) {
        std::string name = test.param.what;
        for (char& c : name) {
            if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
        }
        return name;
    });

// ---- shell folders and their fallbacks -------------------------------------------

struct UnavailableCase {
    const char* what;
    std::vector<const char*> unavailable;  // folder settings set to "none"
    std::wstring destination;
    std::wstring sampleFolder;
    std::wstring folder;  // empty: unexpected_error
};

class UnavailableFolderTest : public DestinationTest, public ::testing::WithParamInterface<UnavailableCase> {};

TEST_P(UnavailableFolderTest, FallsBackOrFailsWithUnexpectedError) {
    const auto& c = GetParam();
    for (const char* name : c.unavailable) Set(name, "none");
    SharedFolders shared;
    if (c.folder.empty()) {
        try {
            ResolveDestination(c.destination, {kInstall, c.sampleFolder, kTemporary}, shared);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const std::system_error& e) {
            EXPECT_EQ(e.code(), package::make_error_code(package::compress_errc::unexpected_error)) << c.what;
        }
        EXPECT_TRUE(shared.empty()) << c.what;
    } else {
        EXPECT_EQ(ResolveDestination(c.destination, {kInstall, c.sampleFolder, kTemporary}, shared), c.folder)
            << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UnavailableFolderTest,
    ::testing::Values(
        UnavailableCase{"shared data falls back to the user's", {"folder.common_appdata"}, L"<CommonData>\\Q", L"",
                        L"C:\\Users\\Ann\\AppData\\Roaming\\Q"},
        UnavailableCase{"shared data without fallback", {"folder.common_appdata", "folder.appdata"},
                        L"<CommonData>\\Q", L"", L""},
        UnavailableCase{"shared documents fall back to the user's", {"folder.common_documents"},
                        L"<CommonDocuments>", L"", L"C:\\Users\\Ann\\Documents"},
        UnavailableCase{"shared documents without fallback", {"folder.common_documents", "folder.personal"},
                        L"<CommonDocuments>\\Q", L"", L""},
        UnavailableCase{"sample folder falls back to the user's desktop", {"folder.common_desktopdirectory"},
                        L"<SamplePath>", kExamples, L"C:\\Users\\Ann\\Desktop\\Carpentix Examples"},
        UnavailableCase{"sample folder without any desktop",
                        {"folder.common_desktopdirectory", "folder.desktopdirectory"},
                        L"<SamplePath>\\Sub",
                        kExamples,
                        L""},
        UnavailableCase{"an absolute sample folder needs no desktop",
                        {"folder.common_desktopdirectory", "folder.desktopdirectory"},
                        L"<SamplePath>",
                        L"D:\\Examples",
                        L"D:\\Examples"},
        UnavailableCase{"own documents have no fallback", {"folder.personal"}, L"<Documents>", L"", L""},
        UnavailableCase{"program files have no fallback", {"folder.program_files"}, L"<ProgramFiles>\\Q", L"",
                        L""},
        UnavailableCase{"a destination without macro asks nothing",
                        {"folder.program_files", "folder.common_appdata", "folder.appdata"},
                        L"C:\\Tools",
                        L"",
                        L"C:\\Tools"}));

TEST_F(DestinationTest, GetSpecialFolderFailsForAFolderTheMachineDoesNotKnow) {
    EXPECT_EQ(GetSpecialFolder(platform::CSIDL_WINDOWS), L"C:\\Windows");
    EXPECT_EQ(GetSpecialFolder(0x7F, platform::CSIDL_WINDOWS), L"C:\\Windows");
    EXPECT_THROW(GetSpecialFolder(0x7F), std::system_error);
    EXPECT_THROW(GetSpecialFolder(0x7F, 0x7E), std::system_error);
}

// ---- granting shared folders -------------------------------------------------------

constexpr const wchar_t* kQuillon = L"C:\\ProgramData\\Quillon";
constexpr const wchar_t* kCarpentix = L"C:\\ProgramData\\Quillon\\Carpentix 7";

class GrantSharedFoldersTest : public DestinationTest {
protected:
    // Records Quillon, then Quillon\Carpentix 7, as the shipped destination does.
    SharedFolders Shipped() const {
        SharedFolders shared;
        ResolveDestination(L"<CommonData>\\Quillon\\Carpentix 7", {kInstall, kExamples, kTemporary}, shared);
        return shared;
    }
};

TEST_F(GrantSharedFoldersTest, TwoFilesInOneSharedFolderGrantItOnce) {
    SharedFolders shared;
    EXPECT_EQ(ResolveDestination(L"<CommonDocuments>\\Quillon", {kInstall, kExamples, kTemporary}, shared),
              ResolveDestination(L"<CommonDocuments>\\Quillon", {kInstall, kExamples, kTemporary}, shared));
    ASSERT_EQ(shared.size(), 1u);
    const std::wstring folder = L"C:\\Users\\Public\\Documents\\Quillon";

    MakeFolder(folder);
    GrantSharedFolders(shared, folder);
    EXPECT_TRUE(shared[0].granted);
    EXPECT_TRUE(HasUsersGrant(folder)) << platform::WideToUtf8(Dacl(folder));

    // A folder already granted is not granted again at the next file.
    ClearDacl(folder);
    GrantSharedFolders(shared, folder);
    EXPECT_FALSE(HasUsersGrant(folder));
}

TEST_F(GrantSharedFoldersTest, AFolderIsGrantedOnlyOnceItExists) {
    SharedFolders shared = Shipped();
    GrantSharedFolders(shared, kCarpentix);
    EXPECT_FALSE(shared[0].granted);
    EXPECT_FALSE(shared[1].granted);

    MakeFolder(kQuillon);
    ClearDacl(kQuillon);
    GrantSharedFolders(shared, kQuillon);
    EXPECT_TRUE(shared[0].granted);
    EXPECT_FALSE(shared[1].granted);
    EXPECT_TRUE(HasUsersGrant(kQuillon)) << platform::WideToUtf8(Dacl(kQuillon));
}

TEST_F(GrantSharedFoldersTest, TheFirstFileInADeeperFolderGrantsBothFolders) {
    SharedFolders shared = Shipped();
    MakeFolder(kCarpentix);
    ClearDacl(kQuillon);
    ClearDacl(kCarpentix);

    // Each shared folder's walk starts from the file's folder again, so
    // Carpentix 7 is not left for a next file that may never come.
    GrantSharedFolders(shared, kCarpentix);
    EXPECT_TRUE(shared[0].granted);
    EXPECT_TRUE(shared[1].granted);
    EXPECT_TRUE(HasUsersGrant(kQuillon)) << platform::WideToUtf8(Dacl(kQuillon));
    EXPECT_TRUE(HasUsersGrant(kCarpentix)) << platform::WideToUtf8(Dacl(kCarpentix));
}

TEST_F(GrantSharedFoldersTest, AFolderRecordedAfterAPendingOneIsGrantedAtItsOnlyFile) {
    // The shared documents folder stays pending (its entries are kept, say);
    // walking up from the data folder for it must not use up the walk of the
    // data folder itself.
    const std::wstring documents = L"C:\\Users\\Public\\Documents\\Quillon";
    SharedFolders shared;
    RecordSharedFolder(shared, documents);
    RecordSharedFolder(shared, kQuillon);
    MakeFolder(kQuillon);
    ClearDacl(kQuillon);

    GrantSharedFolders(shared, kQuillon);
    EXPECT_FALSE(shared[0].granted);
    EXPECT_TRUE(shared[1].granted);
    EXPECT_TRUE(HasUsersGrant(kQuillon)) << platform::WideToUtf8(Dacl(kQuillon));
}

TEST_F(GrantSharedFoldersTest, TheDeeperFolderRecordedFirstGrantsBothAtOnce) {
    SharedFolders shared;
    RecordSharedFolder(shared, kCarpentix);
    RecordSharedFolder(shared, kQuillon);
    MakeFolder(kCarpentix);
    ClearDacl(kQuillon);
    ClearDacl(kCarpentix);

    GrantSharedFolders(shared, kCarpentix);
    EXPECT_TRUE(shared[0].granted);
    EXPECT_TRUE(shared[1].granted);
    EXPECT_TRUE(HasUsersGrant(kQuillon));
    EXPECT_TRUE(HasUsersGrant(kCarpentix));
}

TEST_F(GrantSharedFoldersTest, AFileFarBelowGrantsTheFolderItWalksUpTo) {
    SharedFolders shared;
    RecordSharedFolder(shared, kQuillon);
    const std::wstring deep = std::wstring(kQuillon) + L"\\Carpentix 7\\Materials\\Wood";
    MakeFolder(deep);
    ClearDacl(kQuillon);

    GrantSharedFolders(shared, L"c:/programdata/QUILLON/carpentix 7/materials/wood");
    EXPECT_TRUE(shared[0].granted);
    EXPECT_TRUE(HasUsersGrant(kQuillon));
}

TEST_F(GrantSharedFoldersTest, FoldersOutsideTheSharedOnesGrantNothing) {
    SharedFolders shared = Shipped();
    MakeFolder(kCarpentix);
    MakeFolder(L"C:\\Other\\Deep");
    ClearDacl(kQuillon);

    GrantSharedFolders(shared, L"C:\\Other\\Deep");  // walks up to C:\ and stops
    GrantSharedFolders(shared, L"C:\\ProgramData");  // above the shared folders
    GrantSharedFolders(shared, L"Relative\\Folder");
    GrantSharedFolders(shared, L"");
    EXPECT_FALSE(shared[0].granted);
    EXPECT_FALSE(shared[1].granted);
    EXPECT_FALSE(HasUsersGrant(kQuillon));
}

}  // namespace
