// Host symbolic links planted inside the machine (where Users may write, the
// elevated installer's writes could otherwise be led anywhere on the host).
// Every call through the layer refuses a link met on the way or at the name
// with ERROR_CANT_ACCESS_FILE and leaves the host's files outside the machine
// exactly as they were; Z:, the deliberate door to the host, still follows
// links.

#include <gtest/gtest.h>
#include <sys/xattr.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <ostream>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/text.h"
#include "tests/platform/posix/hive_privileges.h"
#include "tests/platform/posix/host_file_state.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace platform;
namespace fs = std::filesystem;
using testing_support::HostFileState;
using testing_support::StateOf;

// A registry call's result as a file call's: false with the last error set.
bool AsFileCall(LONG result) {
    SetLastError(static_cast<DWORD>(result));
    return result == 0;
}

bool Open(const std::wstring& path, DWORD access, DWORD disposition) {
    HANDLE h = CreateFileW(path.c_str(), access, FILE_SHARE_READ, disposition, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

constexpr const wchar_t* kSource = L"C:\\Data\\source.txt";
constexpr const wchar_t* kFree = L"C:\\Data\\free.txt";

class HostLinkTest : public testing_support::MachineTest {
public:
    // A key to save and restore (HKLM\Software\Quillon).
    static HKEY key() { return key_; }

protected:
    void SetUp() override {
        MachineTest::SetUp();
        outside_ = machineDirectory().parent_path() / "outside";
        fs::create_directories(outside_);
        std::ofstream(outside_ / "secret.txt", std::ios::binary) << "host bytes";
        fs::permissions(outside_ / "secret.txt", fs::perms(0640));
        // Hidden, as the layer stores it: a followed read would show it.
        const std::array<char, 4> hidden{2, 0, 0, 0};
        ASSERT_EQ(::setxattr(secret().c_str(), "user.windows.attributes", hidden.data(), hidden.size(), 0), 0);

        ASSERT_TRUE(CreateDirectoryW(L"C:\\Data"));
        HANDLE h = CreateFileW(kSource, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(h, "machine", 7, &written));
        CloseHandle(h);
        ASSERT_TRUE(testing_support::EnableHivePrivileges());
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quillon", 0, KEY_ALL_ACCESS, &key_, nullptr), 0);
        before_ = outsideNow();
    }

    void TearDown() override {
        if (key_ != nullptr) RegCloseKey(key_);
        key_ = nullptr;
        MachineTest::TearDown();
    }

    fs::path secret() const { return outside_ / "secret.txt"; }

    // The host file outside the machine, and the names in its folder.
    struct Outside {
        HostFileState file;
        std::set<std::string> names;
        bool operator==(const Outside&) const = default;
    };

    Outside outsideNow() const {
        Outside now{StateOf(secret()), {}};
        for (const auto& entry : fs::directory_iterator(outside_)) now.names.insert(entry.path().filename().string());
        return now;
    }

    // Plants a host link in a folder of the machine, past the layer.
    void plantFileLink(const std::wstring& folder, const std::string& name) const {
        fs::create_symlink(secret(), host(folder) / name);
    }
    void plantFolderLink(const std::wstring& folder, const std::string& name) const {
        fs::create_directory_symlink(outside_, host(folder) / name);
    }

    void expectOutsideUntouched() const {
        const Outside now = outsideNow();
        EXPECT_EQ(now.file, before_.file);
        EXPECT_EQ(now.names, before_.names);
    }

    fs::path outside_;
    Outside before_;
    static inline HKEY key_ = nullptr;
};

// ---- every call on a path that meets a link ---------------------------------

struct LinkCall {
    const char* name;
    std::function<bool(const std::wstring& path)> call;
};

// Shown by name in test messages.
inline std::ostream& operator<<(std::ostream& out, const LinkCall& value) { return out << value.name; }

// The paths of one planted link: a file link at the name (also written in
// another letter case), and a folder link in the middle of the path.
struct LinkKind {
    const char* name;
    std::wstring path;
};

// Shown by name in test messages.
inline std::ostream& operator<<(std::ostream& out, const LinkKind& value) { return out << value.name; }

const LinkKind kLinkKinds[] = {
    {"FileLink", L"C:\\Data\\link.txt"},
    {"FileLinkOtherCase", L"c:\\DATA\\Link.TXT"},
    {"FolderLinkOnTheWay", L"C:\\Data\\Linked\\secret.txt"},
};

// Gives the file an empty access list.
bool DenyEveryone(const std::wstring& path) {
    alignas(void*) std::array<BYTE, 8> acl{};
    alignas(void*) std::array<BYTE, SECURITY_DESCRIPTOR_MIN_LENGTH> descriptor{};
    return InitializeAcl(reinterpret_cast<PACL>(acl.data()), static_cast<DWORD>(acl.size()), ACL_REVISION) &&
           InitializeSecurityDescriptor(descriptor.data(), SECURITY_DESCRIPTOR_REVISION) &&
           SetSecurityDescriptorDacl(descriptor.data(), true, reinterpret_cast<PACL>(acl.data()), false) &&
           SetFileSecurityW(path.c_str(), DACL_SECURITY_INFORMATION, descriptor.data());
}

const LinkCall kLinkCalls[] = {
    {"OpenForReading", [](const std::wstring& p) { return Open(p, GENERIC_READ, OPEN_EXISTING); }},
    {"OpenForWriting", [](const std::wstring& p) { return Open(p, GENERIC_WRITE, OPEN_EXISTING); }},
    {"OpenAlways", [](const std::wstring& p) { return Open(p, GENERIC_WRITE, OPEN_ALWAYS); }},
    {"CreateAlways", [](const std::wstring& p) { return Open(p, GENERIC_WRITE, CREATE_ALWAYS); }},
    {"Truncate", [](const std::wstring& p) { return Open(p, GENERIC_WRITE, TRUNCATE_EXISTING); }},
    {"CreateNew", [](const std::wstring& p) { return Open(p, GENERIC_WRITE, CREATE_NEW); }},
    {"CopyOnto", [](const std::wstring& p) { return CopyFileW(kSource, p.c_str(), false); }},
    {"CopyFrom", [](const std::wstring& p) { return CopyFileW(p.c_str(), kFree, false); }},
    {"MoveOnto", [](const std::wstring& p) { return MoveFileExW(kSource, p.c_str(), MOVEFILE_REPLACE_EXISTING); }},
    {"MoveFrom", [](const std::wstring& p) { return MoveFileExW(p.c_str(), kFree, 0); }},
    {"Delete", [](const std::wstring& p) { return DeleteFileW(p.c_str()); }},
    {"SetAttributes",
     [](const std::wstring& p) { return SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_SYSTEM); }},
    {"GetAttributes", [](const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }},
    {"PathFileExists", [](const std::wstring& p) { return PathFileExistsW(p.c_str()); }},
    {"SetSecurity", DenyEveryone},
    {"GetSecurity",
     [](const std::wstring& p) {
         std::vector<BYTE> buffer(1024);
         DWORD needed = 0;
         return GetFileSecurityW(p.c_str(), DACL_SECURITY_INFORMATION, buffer.data(),
                                 static_cast<DWORD>(buffer.size()), &needed);
     }},
    {"Find",
     [](const std::wstring& p) {
         WIN32_FIND_DATAW data;
         HANDLE find = FindFirstFileW(p.c_str(), &data);
         if (find == INVALID_HANDLE_VALUE) return false;
         FindClose(find);
         return true;
     }},
    {"CreateFolder", [](const std::wstring& p) { return CreateDirectoryW(p.c_str()); }},
    {"RemoveFolder", [](const std::wstring& p) { return RemoveDirectoryW(p.c_str()); }},
    {"TempNameIn",
     [](const std::wstring& p) {
         std::array<wchar_t, MAX_PATH> name{};
         return GetTempFileNameW(p.c_str(), L"qu", 0, name.data()) != 0;
     }},
    {"SaveKey", [](const std::wstring& p) { return AsFileCall(RegSaveKeyW(HostLinkTest::key(), p.c_str())); }},
    {"RestoreKey", [](const std::wstring& p) { return AsFileCall(RegRestoreKeyW(HostLinkTest::key(), p.c_str(), 0)); }},
};

class LinkCallTest : public HostLinkTest,
                     public ::testing::WithParamInterface<std::tuple<LinkCall, LinkKind>> {};

TEST_P(LinkCallTest, FailsWithoutTouchingTheHost) {
    const auto& [call, kind] = GetParam();
    plantFileLink(L"C:\\Data", "link.txt");
    plantFolderLink(L"C:\\Data", "Linked");

    EXPECT_FALSE(call.call(kind.path)) << call.name << " succeeded on " << WideToUtf8(kind.path);
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
    expectOutsideUntouched();
    // The links themselves stay as they were planted.
    EXPECT_TRUE(fs::is_symlink(host(L"C:\\Data") / "link.txt"));
    EXPECT_TRUE(fs::is_symlink(host(L"C:\\Data") / "Linked"));
}

INSTANTIATE_TEST_SUITE_P(Calls, LinkCallTest, ::testing::Combine(::testing::ValuesIn(kLinkCalls),
                                                                 ::testing::ValuesIn(kLinkKinds)),
                         [](const auto& test) {
                             return std::string(std::get<0>(test.param).name) + "_" + std::get<1>(test.param).name;
                         });

// ---- links that appear between two calls --------------------------------------

TEST_F(HostLinkTest, FolderSwappedForALinkAfterItWasCreated) {
    ASSERT_TRUE(CreateDirectoryW(L"C:\\Data\\Box"));
    fs::remove(host(L"C:\\Data\\Box"));
    plantFolderLink(L"C:\\Data", "Box");

    EXPECT_FALSE(Open(L"C:\\Data\\Box\\secret.txt", GENERIC_WRITE, CREATE_ALWAYS));
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
    EXPECT_FALSE(Open(L"C:\\Data\\Box\\new.txt", GENERIC_WRITE, CREATE_NEW));
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
    EXPECT_FALSE(CreateDirectoryW(L"C:\\Data\\Box\\Sub"));
    EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE);
    expectOutsideUntouched();
}

// A backup name is reserved, freed, and used by the next call: a link planted
// in between is refused by each way of filling the name.
TEST_F(HostLinkTest, LinkPlantedAtAFreedReservedName) {
    const std::vector<LinkCall> fills = {
        {"CopyFileW", [](const std::wstring& p) { return CopyFileW(kSource, p.c_str(), false); }},
        {"MoveFileW", [](const std::wstring& p) { return MoveFileW(kSource, p.c_str()); }},
        {"RegSaveKeyW", [](const std::wstring& p) { return AsFileCall(RegSaveKeyW(HostLinkTest::key(), p.c_str())); }},
    };
    for (const auto& fill : fills) {
        std::array<wchar_t, MAX_PATH> reserved{};
        ASSERT_NE(GetTempFileNameW(L"C:\\Data", L"qu", 0, reserved.data()), 0u);
        ASSERT_TRUE(DeleteFileW(reserved.data()));
        plantFileLink(L"C:\\Data", host(reserved.data()).filename().string());

        EXPECT_FALSE(fill.call(reserved.data())) << fill.name;
        EXPECT_EQ(GetLastError(), ERROR_CANT_ACCESS_FILE) << fill.name;
        expectOutsideUntouched();
    }
    EXPECT_EQ(readFile(kSource), "machine");
}

// ---- what a listing and the door show ---------------------------------------------

TEST_F(HostLinkTest, ListingShowsALinkAsItselfNotItsTarget) {
    plantFileLink(L"C:\\Data", "link.txt");
    plantFolderLink(L"C:\\Data", "Linked");
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(L"C:\\Data\\*", &data);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    std::set<std::wstring> seen;
    do {
        const std::wstring name = data.cFileName;
        seen.insert(name);
        if (name != L"link.txt" && name != L"Linked") continue;
        // Neither the target's size, its stored attributes nor "folder".
        EXPECT_EQ(data.dwFileAttributes, FILE_ATTRIBUTE_NORMAL) << WideToUtf8(name);
        EXPECT_EQ(data.nFileSizeLow, 0u) << WideToUtf8(name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    EXPECT_TRUE(seen.contains(L"link.txt"));
    EXPECT_TRUE(seen.contains(L"Linked"));
}

TEST_F(HostLinkTest, TheDoorToTheHostStillFollowsLinks) {
    plantFileLink(L"C:\\Data", "link.txt");
    std::wstring throughDoor = L"Z:" + Utf8ToWide((host(L"C:\\Data") / "link.txt").string());
    for (auto& c : throughDoor) {
        if (c == L'/') c = L'\\';
    }
    EXPECT_EQ(GetFileAttributesW(throughDoor.c_str()), FILE_ATTRIBUTE_HIDDEN);
    HANDLE h = CreateFileW(throughDoor.c_str(), GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, 0);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    std::array<char, 16> bytes{};
    DWORD read = 0;
    EXPECT_TRUE(ReadFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &read));
    CloseHandle(h);
    EXPECT_EQ(std::string(bytes.data(), read), "host bytes");
}

}  // namespace
