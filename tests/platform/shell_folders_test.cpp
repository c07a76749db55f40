// Contract of the special folders: what the machine's settings say, "not
// available" as a failure, and creation on request.

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>

#include "platform/file.h"
#include "platform/path.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace platform;

class ShellFolderTest : public testing_support::MachineTest {
protected:
    // The answer for a CSIDL; the buffer starts filled so that clearing shows.
    static HRESULT Ask(int csidl, std::wstring& path, DWORD type = SHGFP_TYPE_CURRENT) {
        wchar_t buffer[MAX_PATH];
        std::fill(std::begin(buffer), std::end(buffer), L'#');
        buffer[MAX_PATH - 1] = L'\0';
        const HRESULT hr = SHGetFolderPathW(nullptr, csidl, nullptr, type, buffer);
        path = buffer;
        return hr;
    }
};

// The places a new machine gives its folders (those of a 32-bit program on
// 64-bit Windows) are the defaults of its settings; a real system's were
// chosen when it was installed, and differ with the program's bitness.
TEST_F(ShellFolderTest, FoldersOfANewMachineExistAndSitWhereAWindowsMachineHasThem) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    const struct {
        int csidl;
        const wchar_t* path;
    } cases[] = {
        {CSIDL_PROGRAM_FILES, L"C:\\Program Files (x86)"},
        {CSIDL_PROGRAM_FILES_COMMON, L"C:\\Program Files (x86)\\Common Files"},
        {CSIDL_COMMON_APPDATA, L"C:\\ProgramData"},
        {CSIDL_COMMON_PROGRAMS, L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
        {CSIDL_COMMON_DESKTOPDIRECTORY, L"C:\\Users\\Public\\Desktop"},
        {CSIDL_COMMON_DOCUMENTS, L"C:\\Users\\Public\\Documents"},
        {CSIDL_WINDOWS, L"C:\\Windows"},
        {CSIDL_SYSTEM, L"C:\\Windows\\SysWOW64"},
    };
    for (const auto& c : cases) {
        std::wstring path;
        EXPECT_EQ(Ask(c.csidl, path), S_OK) << c.csidl;
        EXPECT_EQ(path, c.path);
        EXPECT_TRUE(PathIsDirectoryW(path.c_str())) << WideToUtf8(path);
    }
    const std::wstring user = Utf8ToWide(setting("user.name").value_or(""));
    std::wstring appData;
    EXPECT_EQ(Ask(CSIDL_APPDATA, appData), S_OK);
    EXPECT_EQ(appData, L"C:\\Users\\" + user + L"\\AppData\\Roaming");
}

// What every system has: the folders exist, and each stands where the
// system's documentation of the known folders puts it relative to the
// others (names compared without case, as the file system does).
TEST_F(ShellFolderTest, FoldersExistAndStandWhereTheyBelongToEachOther) {
    std::wstring path[0x30];
    for (const int csidl : {CSIDL_PROGRAM_FILES, CSIDL_PROGRAM_FILES_COMMON, CSIDL_COMMON_APPDATA,
                            CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_DESKTOPDIRECTORY, CSIDL_COMMON_DOCUMENTS,
                            CSIDL_WINDOWS, CSIDL_SYSTEM, CSIDL_APPDATA}) {
        EXPECT_EQ(Ask(csidl, path[csidl]), S_OK) << csidl;
        EXPECT_TRUE(PathIsDirectoryW(path[csidl].c_str())) << WideToUtf8(path[csidl]);
    }
    const auto expectIn = [&](int csidl, int parent, const wchar_t* below) {
        EXPECT_TRUE(EqualsIgnoreCase(path[csidl], path[parent] + below))
            << WideToUtf8(path[csidl]) << " is not " << WideToUtf8(path[parent] + below);
    };
    expectIn(CSIDL_PROGRAM_FILES_COMMON, CSIDL_PROGRAM_FILES, L"\\Common Files");
    expectIn(CSIDL_COMMON_PROGRAMS, CSIDL_COMMON_APPDATA, L"\\Microsoft\\Windows\\Start Menu\\Programs");
    // The public desktop and documents share the public profile.
    const std::wstring publicDocuments = path[CSIDL_COMMON_DOCUMENTS];
    const std::wstring publicProfile = publicDocuments.substr(0, publicDocuments.find_last_of(L'\\'));
    EXPECT_TRUE(EqualsIgnoreCase(publicDocuments, publicProfile + L"\\Documents")) << WideToUtf8(publicDocuments);
    EXPECT_TRUE(EqualsIgnoreCase(path[CSIDL_COMMON_DESKTOPDIRECTORY], publicProfile + L"\\Desktop"))
        << WideToUtf8(path[CSIDL_COMMON_DESKTOPDIRECTORY]);
    // The system folder is a folder of the Windows folder (System32, or
    // SysWOW64 for a 32-bit program on 64-bit Windows).
    const std::wstring system = path[CSIDL_SYSTEM];
    EXPECT_TRUE(EqualsIgnoreCase(system.substr(0, system.find_last_of(L'\\')), path[CSIDL_WINDOWS]))
        << WideToUtf8(system);
    // The roaming application data are the user's own.
    const std::wstring user = Utf8ToWide(setting("user.name").value_or(""));
    ASSERT_FALSE(user.empty());
    const std::wstring appData = path[CSIDL_APPDATA];
    const std::wstring tail = L"\\" + user + L"\\AppData\\Roaming";
    EXPECT_TRUE(appData.size() > tail.size() && EqualsIgnoreCase(appData.substr(appData.size() - tail.size()), tail))
        << WideToUtf8(appData);
}

TEST_F(ShellFolderTest, FollowsTheSettingAndFailsWhenTheFolderIsNotAvailable) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    ASSERT_TRUE(setSetting("folder.common_documents", "D:\\Shared Docs"));
    std::wstring path;
    EXPECT_EQ(Ask(CSIDL_COMMON_DOCUMENTS, path), S_OK);
    EXPECT_EQ(path, L"D:\\Shared Docs");

    ASSERT_TRUE(setSetting("folder.common_documents", "none"));
    EXPECT_EQ(Ask(CSIDL_COMMON_DOCUMENTS, path), E_FAIL);
    EXPECT_EQ(path, L"");
    // The default is still known.
    EXPECT_EQ(Ask(CSIDL_COMMON_DOCUMENTS, path, SHGFP_TYPE_DEFAULT), S_OK);
    EXPECT_EQ(path, L"C:\\Users\\Public\\Documents");
}

TEST_F(ShellFolderTest, CreatesAMissingFolderOnlyWhenAsked) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    ASSERT_TRUE(setSetting("folder.personal", "C:\\Docs\\Mine"));
    ASSERT_TRUE(RemoveDirectoryW(L"C:\\Docs\\Mine"));
    std::wstring path;
    EXPECT_EQ(Ask(CSIDL_PERSONAL, path), S_OK);
    EXPECT_EQ(path, L"C:\\Docs\\Mine");
    EXPECT_FALSE(PathIsDirectoryW(L"C:\\Docs\\Mine"));

    EXPECT_EQ(Ask(CSIDL_PERSONAL | CSIDL_FLAG_CREATE, path), S_OK);
    EXPECT_TRUE(PathIsDirectoryW(L"C:\\Docs\\Mine"));
}

TEST_F(ShellFolderTest, UnknownFoldersAndMissingBuffersAreInvalidArguments) {
    std::wstring path;
    EXPECT_EQ(Ask(0x0099, path), E_INVALIDARG);
    EXPECT_EQ(path, L"");
    EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_WINDOWS, nullptr, SHGFP_TYPE_CURRENT, nullptr), E_INVALIDARG);
}

}  // namespace
