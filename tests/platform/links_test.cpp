// Links a standard user plants where the elevated installer changes things.
// A junction or symbolic link in a folder of the user's, leading to a folder
// the user may not change (C:\Target here, System32 in an attack), makes
// every call that would change something through it or at it fail with
// ERROR_CANT_ACCESS_FILE: what the link leads to stays exactly as it was, and
// so does the link. And a file with a second name (a hard link, which could
// be a system file's) takes no new access list.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "platform/com.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/shell_link.h"
#include "platform/text.h"
#include "tests/platform/planted_links.h"
#include "tests/platform/switch_privilege.h"
#include "tests/support/dacl_text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

using namespace platform;
using testing_support::DaclText;
using testing_support::GiveUsersFullControl;
using testing_support::LinkKind;

constexpr const wchar_t* kLink = L"C:\\Data\\Linked";  // leads to kTarget
constexpr const wchar_t* kTarget = L"C:\\Target";
constexpr const wchar_t* kSource = L"C:\\Data\\source.txt";

bool Open(const std::wstring& path, DWORD access, DWORD disposition) {
    HANDLE h = CreateFileW(path.c_str(), access, FILE_SHARE_READ, disposition, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

// A registry call's or a shell call's result as a file call's: false with
// the last error set.
bool AsFileCall(LONG result) {
    SetLastError(static_cast<DWORD>(result));
    return result == 0;
}

bool SaveShortcut(const std::wstring& path) {
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return false;
    ShellLink link;
    HRESULT result = link.SetPath(kSource);
    if (SUCCEEDED(result)) result = link.Save(path.c_str());
    CoUninitialize();
    if (SUCCEEDED(result)) return true;
    // A system error comes back as its HRESULT.
    SetLastError(static_cast<DWORD>(result) & 0xFFFFu);
    return false;
}

// Everything a change through the link could have touched, read past it.
struct TargetState {
    std::vector<std::wstring> names;
    std::string kept;
    DWORD keptAttributes = 0;
    std::string keptDacl;
    std::string folderDacl;
    bool operator==(const TargetState&) const = default;
};

struct LinkCall {
    const char* name;
    std::function<bool()> call;
};

inline std::ostream& operator<<(std::ostream& out, const LinkCall& value) { return out << value.name; }

class LinkTest : public testing_support::MachineTest,
                 public ::testing::WithParamInterface<std::tuple<LinkKind, LinkCall>> {
public:
    // A key to save (HKLM\Software\Quillon).
    static HKEY key() { return key_; }

protected:
    void SetUp() override {
        MachineTest::SetUp();
        writeFile(kSource, "source");
        writeFile(L"C:\\Target\\keep.txt", "target");
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Target\\Empty"));
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quillon", 0, KEY_ALL_ACCESS, &key_, nullptr), 0);
        const auto planted = testing_support::PlantFolderLink(std::get<0>(GetParam()), host(kLink), host(kTarget));
        if (!planted.planted) {
            SKIP_UNDER_WINE("no link can be made: FSCTL_SET_REPARSE_POINT fails with ERROR_NOT_SUPPORTED, and "
                            "CreateSymbolicLinkW succeeds without making one");
            if (planted.wantsPrivilege) GTEST_SKIP() << "symbolic links need a privilege this run does not hold";
        }
        ASSERT_TRUE(planted.planted) << planted.failure;
        before_ = targetNow();
    }

    void TearDown() override {
        testing_support::RemoveLink(host(kLink));
        if (key_ != nullptr) RegCloseKey(key_);
        key_ = nullptr;
        MachineTest::TearDown();
    }

    TargetState targetNow() const {
        TargetState state;
        WIN32_FIND_DATAW data;
        HANDLE find = FindFirstFileW(L"C:\\Target\\*", &data);
        if (find != INVALID_HANDLE_VALUE) {
            do state.names.emplace_back(data.cFileName);
            while (FindNextFileW(find, &data));
            FindClose(find);
        }
        std::sort(state.names.begin(), state.names.end());
        state.kept = readFile(L"C:\\Target\\keep.txt");
        state.keptAttributes = GetFileAttributesW(L"C:\\Target\\keep.txt");
        state.keptDacl = DaclText(L"C:\\Target\\keep.txt");
        state.folderDacl = DaclText(kTarget);
        return state;
    }

    TargetState before_;
    static inline HKEY key_ = nullptr;
};

TEST_P(LinkTest, FailsAndLeavesTheTargetAndTheLinkAsTheyWere) {
    const LinkCall& call = std::get<1>(GetParam());
    // Saving a key needs the backup privilege, which comes before the path.
    const testing_support::PrivilegeOn backup(L"SeBackupPrivilege");
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(call.call()) << call.name << " went through the link";
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
    EXPECT_EQ(targetNow(), before_);
    EXPECT_TRUE(testing_support::IsLink(host(kLink)));
}

const std::wstring kThrough = std::wstring(kLink) + L"\\";

const LinkCall kLinkCalls[] = {
    // Through the link, to what lies in the folder it leads to.
    {"CreateFileIn", [] { return Open(kThrough + L"new.txt", GENERIC_WRITE, CREATE_NEW); }},
    {"OverwriteIn", [] { return Open(kThrough + L"keep.txt", GENERIC_WRITE, CREATE_ALWAYS); }},
    {"OpenForWritingIn", [] { return Open(kThrough + L"keep.txt", GENERIC_WRITE, OPEN_EXISTING); }},
    {"CreateFolderIn", [] { return CreateDirectoryW((kThrough + L"Sub").c_str()); }},
    {"DeleteThrough", [] { return DeleteFileW((kThrough + L"keep.txt").c_str()); }},
    {"RemoveFolderThrough", [] { return RemoveDirectoryW((kThrough + L"Empty").c_str()); }},
    {"MoveInto", [] { return MoveFileExW(kSource, (kThrough + L"moved.txt").c_str(), 0); }},
    {"ReplaceByMoveInto",
     [] { return MoveFileExW(kSource, (kThrough + L"keep.txt").c_str(), MOVEFILE_REPLACE_EXISTING); }},
    {"MoveOutOf", [] { return MoveFileExW((kThrough + L"keep.txt").c_str(), L"C:\\Data\\taken.txt", 0); }},
    {"CopyInto", [] { return CopyFileW(kSource, (kThrough + L"keep.txt").c_str(), false); }},
    {"SetAttributesThrough",
     [] {
         return SetFileAttributesW((kThrough + L"keep.txt").c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY);
     }},
    {"SetSecurityThrough", [] { return GiveUsersFullControl(kThrough + L"keep.txt"); }},
    {"TempFileIn",
     [] {
         std::array<wchar_t, MAX_PATH> name{};
         return GetTempFileNameW(kLink, L"qu", 0, name.data()) != 0;
     }},
    {"SaveKeyInto", [] { return AsFileCall(RegSaveKeyW(LinkTest::key(), (kThrough + L"saved.hive").c_str())); }},
    {"SaveShortcutInto", [] { return SaveShortcut(kThrough + L"Tool.lnk"); }},
    // At the link itself: the system would change the folder it leads to,
    // or the link (which our machine refuses as well).
    {"SetSecurityOfTheLink",
     [] { return GiveUsersFullControl(kLink, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE); }},
    {"SetAttributesOfTheLink",
     [] { return SetFileAttributesW(kLink, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY); }},
    {"CreateFolderAtTheLink", [] { return CreateDirectoryW(kLink); }},
    {"RemoveTheLink", [] { return RemoveDirectoryW(kLink); }},
    {"MoveTheLink", [] { return MoveFileExW(kLink, L"C:\\Data\\Renamed", 0); }},
    {"ReplaceTheLink", [] { return MoveFileExW(kSource, kLink, MOVEFILE_REPLACE_EXISTING); }},
};

INSTANTIATE_TEST_SUITE_P(Calls, LinkTest,
                         ::testing::Combine(::testing::Values(LinkKind::Junction, LinkKind::SymbolicLink),
                                            ::testing::ValuesIn(kLinkCalls)),
                         [](const auto& test) {
                             const LinkKind kind = std::get<0>(test.param);
                             return std::string(kind == LinkKind::Junction ? "Junction_" : "SymbolicLink_") +
                                    std::get<1>(test.param).name;
                         });

// ---- a second name of a file ------------------------------------------------------

// Every name shares one list: a grant through a second name in a user's
// folder would reach the system file that name was linked to.
class SecondNameTest : public testing_support::MachineTest {};

TEST_F(SecondNameTest, AFileWithASecondNameTakesNoNewAccessList) {
    writeFile(L"C:\\Data\\file.txt", "x");
    ASSERT_TRUE(linkFile(L"C:\\Data\\file.txt", L"C:\\Data\\second.txt"));
    const std::string before = DaclText(L"C:\\Data\\file.txt");

    for (const wchar_t* name : {L"C:\\Data\\second.txt", L"C:\\Data\\file.txt"}) {
        EXPECT_FALSE(GiveUsersFullControl(name)) << WideToUtf8(name);
        EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE) << WideToUtf8(name);
    }
    EXPECT_EQ(DaclText(L"C:\\Data\\file.txt"), before);

    // With one name again the file is the installer's to open up.
    ASSERT_TRUE(DeleteFileW(L"C:\\Data\\second.txt"));
    EXPECT_TRUE(GiveUsersFullControl(L"C:\\Data\\file.txt")) << GetLastError();
}

}  // namespace
