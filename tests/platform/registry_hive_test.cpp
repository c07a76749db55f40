// Saving keys to hive files and restoring them: exact round trips, refusing
// to overwrite, and damaged or foreign files that must leave the key as it
// was.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace platform;
using testing_support::MachineTest;

constexpr LONG Code(DWORD error) { return static_cast<LONG>(error); }
constexpr const wchar_t* kHive = L"C:\\Users\\Public\\backup.hive";

std::vector<BYTE> Bytes(std::string_view text) { return std::vector<BYTE>(text.begin(), text.end()); }

// Everything below a key, as text: names with their case, types and bytes.
std::string Dump(HKEY key, const std::string& indent = "") {
    std::string out;
    std::wstring name;
    DWORD type = 0;
    std::vector<BYTE> data;
    for (DWORD i = 0; RegEnumValueW(key, i, name, &type, &data) == 0; ++i) {
        out += indent + "value '" + WideToUtf8(name) + "' type " + std::to_string(type) + " [";
        for (BYTE b : data) out += std::to_string(b) + ",";
        out += "]\n";
    }
    for (DWORD i = 0; RegEnumKeyExW(key, i, name) == 0; ++i) {
        out += indent + "key '" + WideToUtf8(name) + "'\n";
        HKEY child = nullptr;
        if (RegOpenKeyExW(key, name.c_str(), 0, KEY_READ, &child) != 0) return out + "(cannot open)\n";
        out += Dump(child, indent + "  ");
        RegCloseKey(child);
    }
    return out;
}

// Switches a privilege of the process token (saving needs the backup
// privilege, restoring the restore privilege).
bool SwitchPrivilege(const wchar_t* name, bool enable) {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) return false;
    TOKEN_PRIVILEGES state{1, {{{0, 0}, enable ? SE_PRIVILEGE_ENABLED : 0}}};
    const bool switched = LookupPrivilegeValueW(nullptr, name, &state.Privileges[0].Luid) &&
                          AdjustTokenPrivileges(token, false, &state, 0, nullptr, nullptr) &&
                          GetLastError() == ERROR_SUCCESS;
    CloseHandle(token);
    return switched;
}

class RegistryHiveTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(SwitchPrivilege(L"SeBackupPrivilege", true));
        ASSERT_TRUE(SwitchPrivilege(L"SeRestorePrivilege", true));
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quillon\\Product", 0, KEY_ALL_ACCESS, &key_, nullptr),
                  0);
        set(key_, L"DisplayVersion", REG_SZ, {'7', 0, '.', 0, '9', 0, 0, 0});
        set(key_, L"", REG_SZ, {'d', 0, 0, 0});
        set(key_, L"Odd", REG_BINARY, {1, 2, 3});
        set(key_, L"Zeros", REG_BINARY, {0, 0, 0, 0, 0});
        set(key_, L"Unterminated", REG_EXPAND_SZ, {'%', 0, 'X', 0});
        set(key_, L"Empty", REG_NONE, {});
        set(key_, L"Multi", REG_MULTI_SZ, {'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0});
        set(key_, L"Number", REG_DWORD, {0xEF, 0xBE, 0xAD, 0xDE});
        set(key_, L"Big", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8});
        set(key_, L"Strange", 0xABCDEF, {9});
        HKEY child = nullptr;
        ASSERT_EQ(RegCreateKeyExW(key_, L"MixedCase\\Deeper Level", 0, KEY_ALL_ACCESS, &child, nullptr), 0);
        set(child, L"Ünïcode", REG_SZ, {0x3A, 0x26, 0, 0});
        RegCloseKey(child);
        ASSERT_EQ(RegCreateKeyExW(key_, L"empty", 0, KEY_ALL_ACCESS, &child, nullptr), 0);
        RegCloseKey(child);
    }

    void TearDown() override {
        RegCloseKey(key_);
        MachineTest::TearDown();
    }

    static void set(HKEY key, const wchar_t* name, DWORD type, std::vector<BYTE> data) {
        ASSERT_EQ(RegSetValueExW(key, name, type, data.data(), static_cast<DWORD>(data.size())), 0);
    }

    // Changes the key in every way a restore must undo.
    void disturb() {
        set(key_, L"DisplayVersion", REG_SZ, {'8', 0, 0, 0});
        set(key_, L"AddedLater", REG_DWORD, {1, 0, 0, 0});
        ASSERT_EQ(RegDeleteValueW(key_, L"Odd"), 0);
        ASSERT_EQ(RegDeleteTreeW(key_, L"MixedCase"), 0);
        HKEY added = nullptr;
        ASSERT_EQ(RegCreateKeyExW(key_, L"Added\\Below", 0, KEY_ALL_ACCESS, &added, nullptr), 0);
        RegCloseKey(added);
    }

    std::vector<BYTE> hiveBytes() const {
        const std::string text = readFile(kHive);
        return std::vector<BYTE>(text.begin(), text.end());
    }

    HKEY key_ = nullptr;
};

TEST_F(RegistryHiveTest, SaveAndRestoreRoundTripEveryValueAndSubkeyExactly) {
    const std::string before = Dump(key_);
    ASSERT_EQ(RegSaveKeyW(key_, kHive), 0);
    EXPECT_TRUE(std::filesystem::is_regular_file(host(kHive)));
    disturb();
    ASSERT_NE(Dump(key_), before);

    ASSERT_EQ(RegRestoreKeyW(key_, kHive, 0), 0);
    EXPECT_EQ(Dump(key_), before);
    // The handle used for the restore still names the key.
    DWORD values = 0;
    EXPECT_EQ(RegQueryInfoKeyW(key_, nullptr, &values), 0);
    EXPECT_EQ(values, 10u);
}

TEST_F(RegistryHiveTest, RestoreIntoAnotherKeyKeepsThatKeysName) {
    ASSERT_EQ(RegSaveKeyW(key_, kHive), 0);
    HKEY other = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Copy", 0, KEY_ALL_ACCESS, &other, nullptr), 0);
    ASSERT_EQ(RegRestoreKeyW(other, kHive, REG_FORCE_RESTORE), 0);
    EXPECT_EQ(Dump(other), Dump(key_));
    HKEY check = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Copy\\MixedCase", 0, KEY_READ, &check), 0);
    RegCloseKey(check);
    RegCloseKey(other);
}

TEST_F(RegistryHiveTest, SaveRefusesAnExistingFileAndLeavesItAlone) {
    writeFile(kHive, "precious");
    EXPECT_EQ(RegSaveKeyW(key_, kHive), Code(ERROR_ALREADY_EXISTS));
    EXPECT_EQ(readFile(kHive), "precious");
}

TEST_F(RegistryHiveTest, SaveOfADeletedKeyFailsAndWritesNoFile) {
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillon"), 0);
    EXPECT_EQ(RegSaveKeyW(key_, kHive), Code(ERROR_KEY_DELETED));
    EXPECT_FALSE(std::filesystem::exists(host(kHive)));
}

TEST_F(RegistryHiveTest, MissingFilesAndFoldersAreReported) {
    EXPECT_EQ(RegRestoreKeyW(key_, kHive, 0), Code(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegSaveKeyW(key_, L"C:\\No Such Folder\\x.hive"), Code(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(RegRestoreKeyW(key_, L"C:\\No Such Folder\\x.hive", 0), Code(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(RegRestoreKeyW(key_, kHive, 0x1), Code(ERROR_INVALID_PARAMETER));
}

// Little-endian writers and the checksum, to build hives by hand.
void U32(std::vector<BYTE>& out, std::uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<BYTE>(v >> s));
}

void Name(std::vector<BYTE>& out, std::u16string_view name) {
    U32(out, static_cast<std::uint32_t>(name.size()));
    for (char16_t c : name) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
}

std::uint32_t Crc32(const std::vector<BYTE>& bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (BYTE b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

std::vector<BYTE> WithHeader(const std::vector<BYTE>& body) {
    std::vector<BYTE> file = Bytes(std::string_view("CPXHIVE\x1A", 8));
    U32(file, 1);
    U32(file, static_cast<std::uint32_t>(body.size()));
    U32(file, Crc32(body));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A body with one subkey under the root, whose name is given.
std::vector<BYTE> BodyWithChildren(std::initializer_list<std::u16string_view> names) {
    std::vector<BYTE> body;
    Name(body, u"Root");
    U32(body, 0);
    U32(body, static_cast<std::uint32_t>(names.size()));
    for (auto name : names) {
        Name(body, name);
        U32(body, 0);
        U32(body, 0);
    }
    return body;
}

struct BadHive {
    const char* what;
    LONG expected;
    std::vector<BYTE> (*make)(std::vector<BYTE> good);
};

class RegistryBadHiveTest : public RegistryHiveTest, public ::testing::WithParamInterface<BadHive> {};

TEST_P(RegistryBadHiveTest, IsRefusedAndLeavesTheKeyUnchanged) {
    const BadHive& c = GetParam();
    ASSERT_EQ(RegSaveKeyW(key_, kHive), 0);
    const std::vector<BYTE> bad = c.make(hiveBytes());
    std::filesystem::remove(host(kHive));
    writeFile(kHive, std::string(bad.begin(), bad.end()));
    disturb();
    const std::string before = Dump(key_);

    EXPECT_EQ(RegRestoreKeyW(key_, kHive, 0), c.expected);
    EXPECT_EQ(Dump(key_), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RegistryBadHiveTest,
    ::testing::Values(
        BadHive{"empty", Code(ERROR_NOT_REGISTRY_FILE), [](std::vector<BYTE>) { return std::vector<BYTE>{}; }},
        BadHive{"text", Code(ERROR_NOT_REGISTRY_FILE),
                [](std::vector<BYTE>) { return Bytes("Windows Registry Editor Version 5.00\r\n"); }},
        BadHive{"other_version", Code(ERROR_NOT_REGISTRY_FILE),
                [](std::vector<BYTE> good) {
                    good[8] = 2;
                    return good;
                }},
        BadHive{"header_cut", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE> good) { return std::vector<BYTE>(good.begin(), good.begin() + 12); }},
        BadHive{"truncated", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE> good) {
                    good.erase(good.end() - 3, good.end());
                    return good;
                }},
        BadHive{"flipped_byte", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE> good) {
                    good[good.size() / 2] ^= 0x40;
                    return good;
                }},
        BadHive{"trailing_bytes", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE> good) {
                    std::vector<BYTE> body(good.begin() + 20, good.end());
                    body.push_back(0);
                    return WithHeader(body);
                }},
        BadHive{"huge_count", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE>) {
                    std::vector<BYTE> body;
                    Name(body, u"Root");
                    U32(body, 0xFFFFFFFFu);
                    return WithHeader(body);
                }},
        BadHive{"data_overruns", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE>) {
                    std::vector<BYTE> body;
                    Name(body, u"Root");
                    U32(body, 1);
                    Name(body, u"v");
                    U32(body, REG_BINARY);
                    U32(body, 1000);
                    U32(body, 0);
                    return WithHeader(body);
                }},
        BadHive{"same_name_twice", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE>) { return WithHeader(BodyWithChildren({u"Twin", u"TWIN"})); }},
        BadHive{"backslash_in_name", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE>) { return WithHeader(BodyWithChildren({u"a\\b"})); }},
        BadHive{"empty_name", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE>) { return WithHeader(BodyWithChildren({u""})); }}),
    [](const auto& param) { return std::string(param.param.what); });

TEST_F(RegistryHiveTest, AHandMadeHiveIsReadAsDocumented) {
    std::vector<BYTE> body;
    Name(body, u"Ignored");
    U32(body, 1);
    Name(body, u"Value");
    U32(body, REG_BINARY);
    U32(body, 3);
    body.insert(body.end(), {0xAA, 0, 0xBB});
    U32(body, 1);
    Name(body, u"Sub");
    U32(body, 0);
    U32(body, 0);
    const auto file = WithHeader(body);
    writeFile(kHive, std::string(file.begin(), file.end()));

    ASSERT_EQ(RegRestoreKeyW(key_, kHive, 0), 0);
    EXPECT_EQ(Dump(key_), "value 'Value' type 3 [170,0,187,]\nkey 'Sub'\n");
}

TEST_F(RegistryHiveTest, EachOperationNeedsItsOwnPrivilegeEnabled) {
    ASSERT_TRUE(SwitchPrivilege(L"SeBackupPrivilege", false));
    EXPECT_EQ(RegSaveKeyW(key_, kHive), Code(ERROR_PRIVILEGE_NOT_HELD));
    EXPECT_FALSE(std::filesystem::exists(host(kHive)));
    ASSERT_TRUE(SwitchPrivilege(L"SeBackupPrivilege", true));
    ASSERT_EQ(RegSaveKeyW(key_, kHive), 0);

    disturb();
    const std::string before = Dump(key_);
    ASSERT_TRUE(SwitchPrivilege(L"SeRestorePrivilege", false));
    EXPECT_EQ(RegRestoreKeyW(key_, kHive, 0), Code(ERROR_PRIVILEGE_NOT_HELD));
    EXPECT_EQ(Dump(key_), before);
}

TEST_F(RegistryHiveTest, InjectedFailuresAreReturnedWithoutEffect) {
    faults::Add({faults::Operation::RegistrySave, 1, ERROR_ACCESS_DENIED, L"HKEY_LOCAL_MACHINE\\Software\\Quillon"});
    EXPECT_EQ(RegSaveKeyW(key_, kHive), Code(ERROR_ACCESS_DENIED));
    EXPECT_FALSE(std::filesystem::exists(host(kHive)));

    ASSERT_EQ(RegSaveKeyW(key_, kHive), 0);
    disturb();
    const std::string before = Dump(key_);
    faults::Add({faults::Operation::RegistryRestore, 1, ERROR_ACCESS_DENIED, L"HKEY_LOCAL_MACHINE\\Software\\Quillon"});
    EXPECT_EQ(RegRestoreKeyW(key_, kHive, 0), Code(ERROR_ACCESS_DENIED));
    EXPECT_EQ(Dump(key_), before);
}

}  // namespace
