// The machine's own hive file format: a hive made by hand is read as its
// layout says (platform/posix/registry_hive.cpp), damaged hives are refused
// without touching the key, and a save that fails leaves no file behind.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "tests/platform/posix/hive_privileges.h"
#include "tests/platform/registry_fixture.h"

namespace {

using namespace platform;
using testing_support::Code;
using testing_support::DumpKey;
using testing_support::RegistryTest;

// The hive file that every test here saves to, restores from or builds by hand; `host(kHive)` is
// where it lies on the host.
constexpr const wchar_t* kHive = L"C:\\Users\\Public\\backup.hive";


// A key with values of several types and a subkey, saved and restored with
// both privileges enabled.
class HiveFormatTest : public RegistryTest {
protected:
    void SetUp() override {
        RegistryTest::SetUp();
        // Saves and restores need both privileges, so each test fails here rather than with a
        // misleading error code later.
        ASSERT_TRUE(testing_support::EnableHivePrivileges());
        key_ = create(L"Software\\Quillon\\Product");
        set(key_, L"DisplayVersion", REG_SZ, {'7', 0, '.', 0, '9', 0, 0, 0});
        set(key_, L"Odd", REG_BINARY, {1, 2, 3});
        set(key_, L"Number", REG_DWORD, {0xEF, 0xBE, 0xAD, 0xDE});
        HKEY child = create(L"Software\\Quillon\\Product\\MixedCase");
        set(child, L"Inner", REG_SZ, {'x', 0, 0, 0});
    }

    // Changes the key in ways a restore would undo.
    void disturb() {
        set(key_, L"DisplayVersion", REG_SZ, {'8', 0, 0, 0});
        set(key_, L"AddedLater", REG_DWORD, {1, 0, 0, 0});
        // With the subkey gone, the key differs from any saved hive in a way a full or partial
        // restore would show in `DumpKey`.
        ASSERT_EQ(RegDeleteTreeW(key_, L"MixedCase"), 0);
    }

    std::vector<BYTE> hiveBytes() const {
        const std::string text = readFile(kHive);
        // The file's bytes are copied unchanged, so the damaging lambdas can index them by offset.
        return std::vector<BYTE>(text.begin(), text.end());
    }

    HKEY key_ = nullptr;
};

// Little-endian writers and the checksum, to build hives by hand.
void U32(std::vector<BYTE>& out, std::uint32_t v) {
    // Shifts of 0, 8, 16 and 24 put the low byte first: 1 becomes 01 00 00 00.
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<BYTE>(v >> s));
}

void Name(std::vector<BYTE>& out, std::u16string_view name) {
    // The count is in UTF-16 units, not bytes, and is followed by each unit low byte first: u"Sub"
    // becomes 03 00 00 00 'S' 00 'u' 00 'b' 00.
    U32(out, static_cast<std::uint32_t>(name.size()));
    for (char16_t c : name) {
        out.push_back(static_cast<BYTE>(c & 0xFF));
        out.push_back(static_cast<BYTE>(c >> 8));
    }
}

std::uint32_t Crc32(const std::vector<BYTE>& bytes) {
    // This is the usual reflected CRC-32 (polynomial 0xEDB88320, start all ones, result inverted),
    // taken over the body only.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (BYTE b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k) crc = (crc & 1u) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

// The header is an 8-byte magic, then the version at offset 8, the body length at 12 and the
// body's CRC at 16, so the body starts at offset 20. The damaged cases below rely on these
// offsets.
std::vector<BYTE> WithHeader(const std::vector<BYTE>& body) {
    const std::string_view magic("CPXHIVE\x1A", 8);
    std::vector<BYTE> file(magic.begin(), magic.end());
    U32(file, 1);
    U32(file, static_cast<std::uint32_t>(body.size()));
    U32(file, Crc32(body));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// A body with subkeys of the given names under the root.
std::vector<BYTE> BodyWithChildren(std::initializer_list<std::u16string_view> names) {
    // Each key is laid out as its name, its value count with the values, then its subkey count
    // with the subkeys; every child here has zero values and zero subkeys.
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

TEST_F(HiveFormatTest, AHandMadeHiveIsReadAsItsLayoutSays) {
    std::vector<BYTE> body;
    // The root's own name is not compared: only its values and subkeys reach `key_`.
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
    // Only `Value` and `Sub` appear, so the restore replaced the values and subkey that `SetUp`
    // had put there instead of merging with them.
    EXPECT_EQ(DumpKey(key_), "value 'Value' type 3 [170,0,187,]\nkey 'Sub'\n");
}

TEST_F(HiveFormatTest, AFailedSaveWritesNoFile) {
    // Deleting the parent tree leaves `key_` open on a deleted key, which is what makes the save
    // fail.
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillon"), 0);
    EXPECT_EQ(RegSaveKeyW(key_, kHive), Code(ERROR_KEY_DELETED));
    EXPECT_FALSE(std::filesystem::exists(host(kHive)));
}

// Each case has `what` as its test name, `expected` as the code the restore must return, and
// `make` to turn a good saved hive into a damaged one; `make` gets the hive by value so it can
// edit and return it.
struct BadHive {
    const char* what;
    LONG expected;
    std::vector<BYTE> (*make)(std::vector<BYTE> good);
};

class DamagedHiveTest : public HiveFormatTest, public ::testing::WithParamInterface<BadHive> {};

TEST_P(DamagedHiveTest, IsRefusedAndLeavesTheKeyUnchanged) {
    const BadHive& c = GetParam();
    ASSERT_EQ(RegSaveKeyW(key_, kHive), 0);
    const std::vector<BYTE> bad = c.make(hiveBytes());
    std::filesystem::remove(host(kHive));
    writeFile(kHive, std::string(bad.begin(), bad.end()));
    // The key is changed after the good save and recorded afterwards, so any part of the damaged
    // hive that got applied would change the dump.
    disturb();
    const std::string before = DumpKey(key_);

    EXPECT_EQ(RegRestoreKeyW(key_, kHive, 0), c.expected);
    EXPECT_EQ(DumpKey(key_), before);
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedHiveTest,
    ::testing::Values(
        BadHive{"other_version", Code(ERROR_NOT_REGISTRY_FILE),
                [](std::vector<BYTE> good) {
                    // Only the version field changes, which must give a different error from the
                    // checksum and length cases. The header_cut case keeps 12 bytes, which ends
                    // inside the header.
                    good[8] = 2;
                    return good;
                }},
        BadHive{"header_cut", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE> good) { return std::vector<BYTE>(good.begin(), good.begin() + 12); }},
        BadHive{"truncated", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE> good) {
                    // The header still claims the full body length, but three bytes are missing.
                    good.erase(good.end() - 3, good.end());
                    return good;
                }},
        BadHive{"flipped_byte", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE> good) {
                    // A saved hive is far longer than its 20-byte header, so the middle byte is in
                    // the body and the CRC no longer matches.
                    good[good.size() / 2] ^= 0x40;
                    return good;
                }},
        BadHive{"trailing_bytes", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE> good) {
                    // The length and CRC are made to fit again, so the only fault is an extra byte
                    // after the root key.
                    std::vector<BYTE> body(good.begin() + 20, good.end());
                    body.push_back(0);
                    return WithHeader(body);
                }},
        BadHive{"huge_count", Code(ERROR_REGISTRY_CORRUPT),
                [](std::vector<BYTE>) {
                    std::vector<BYTE> body;
                    Name(body, u"Root");
                    // A count of 4294967295 with nothing after it must be refused, not looped over
                    // or allocated for.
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
                    // The value claims 1000 data bytes while only the four bytes of its subkey
                    // count follow. The `same_name_twice` case below expects names that differ
                    // only in case to clash.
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

}  // namespace
