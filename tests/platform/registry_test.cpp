// The registry's keys and values: creation and opening, names without regard
// to case, exact value bytes, deletion, enumeration, stale handles and
// injected failures.

#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "tests/platform/registry_fixture.h"
#include "tests/support/wine.h"

namespace {

using namespace platform;
using testing_support::Code;
using testing_support::RegistryTest;

std::vector<BYTE> Bytes(std::initializer_list<int> values) {
    std::vector<BYTE> out;
    for (int v : values) out.push_back(static_cast<BYTE>(v));
    return out;
}

std::vector<BYTE> Text(std::wstring_view text, bool terminate = true) {
    std::vector<BYTE> out;
    for (std::byte b : WideToUtf16LeBytes(text, terminate)) out.push_back(std::to_integer<BYTE>(b));
    return out;
}


TEST_F(RegistryTest, CreateMakesEveryMissingLevelAndTellsCreatedFromOpened) {
    DWORD disposition = 0;
    create(L"Software\\Quillon\\Carpentix 7\\Deep", HKEY_LOCAL_MACHINE, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    EXPECT_TRUE(exists(L"Software\\Quillon"));
    EXPECT_TRUE(exists(L"Software\\Quillon\\Carpentix 7"));

    create(L"Software\\Quillon\\Carpentix 7\\Deep", HKEY_LOCAL_MACHINE, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    // An existing parent and a new last level: created.
    create(L"Software\\Quillon\\Other", HKEY_LOCAL_MACHINE, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // Relative to an open key, and with a trailing backslash.
    HKEY quillon = create(L"Software\\Quillon\\");
    create(L"Other", quillon, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
}

TEST_F(RegistryTest, OpenFailsForMissingKeysAndLeavesResultNull) {
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(open(L"Software\\Nowhere", &key), Code(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(key, nullptr);
    EXPECT_FALSE(exists(L"Software\\Microsoft\\Nowhere\\Deeper"));
}

TEST_F(RegistryTest, NamesIgnoreCaseAndKeepTheCaseTheyWereCreatedWith) {
    HKEY key = create(L"Software\\MixedCase");
    EXPECT_TRUE(exists(L"SOFTWARE\\mixedcase"));
    // Software holds what the system put there too; of this name there is
    // one key, spelt as created.
    HKEY software = nullptr;
    ASSERT_EQ(open(L"software", &software), 0);
    std::vector<std::wstring> spellings;
    for (const auto& subkey : subkeys(software)) {
        std::wstring folded = subkey;
        for (auto& c : folded) c = static_cast<wchar_t>(std::towlower(static_cast<std::wint_t>(c)));
        if (folded == L"mixedcase") spellings.push_back(subkey);
    }
    EXPECT_EQ(spellings, (std::vector<std::wstring>{L"MixedCase"}));

    set(key, L"ValueName", REG_DWORD, Bytes({1, 0, 0, 0}));
    set(key, L"VALUENAME", REG_DWORD, Bytes({2, 0, 0, 0}));  // same value
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(get(key, L"valuename", type, data), 0);
    EXPECT_EQ(data, Bytes({2, 0, 0, 0}));
    std::wstring name;
    ASSERT_EQ(RegEnumValueW(key, 0, name), 0);
    EXPECT_EQ(name, L"ValueName");
    EXPECT_EQ(RegEnumValueW(key, 1, name), Code(ERROR_NO_MORE_ITEMS));
    // Non-ASCII names fold too.
    create(L"Software\\Élan");
    EXPECT_TRUE(exists(L"software\\éLAN"));
}

TEST_F(RegistryTest, ClassesRootIsAViewOfMachineClasses) {
    HKEY extension = create(L".cpx", HKEY_CLASSES_ROOT);
    set(extension, nullptr, REG_SZ, Text(L"Carpentix.Document"));
    HKEY viaMachine = nullptr;
    ASSERT_EQ(open(L"Software\\Classes\\.CPX", &viaMachine), 0);
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(get(viaMachine, L"", type, data), 0);
    EXPECT_EQ(data, Text(L"Carpentix.Document"));
    // The root itself cannot be deleted through the view.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, L""), Code(ERROR_ACCESS_DENIED));
}

struct ValueCase {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
};

class RegistryValueTest : public RegistryTest, public ::testing::WithParamInterface<ValueCase> {};

// Text values count their terminator, as RegSetValueExW's page asks; the
// machine keeps text stored without one as given too (checked with the
// machine), the system need not.
TEST_P(RegistryValueTest, StoresExactlyTheBytesAndTypeGiven) {
    const ValueCase& c = GetParam();
    HKEY key = create(L"Software\\Values");
    set(key, L"v", c.type, c.data);
    DWORD type = 0xFFFF;
    std::vector<BYTE> data;
    ASSERT_EQ(get(key, L"v", type, data), 0);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(data, c.data);
}

INSTANTIATE_TEST_SUITE_P(
    Types, RegistryValueTest,
    ::testing::Values(ValueCase{"terminated text", REG_SZ, Text(L"C:\\Program Files (x86)\\Quillon")},
                      ValueCase{"odd length text", REG_EXPAND_SZ, Bytes({'%', 0, 'T'})},
                      ValueCase{"multi string", REG_MULTI_SZ, Bytes({'a', 0, 0, 0, 'b', 0, 0, 0, 0, 0})},
                      ValueCase{"binary with zeros", REG_BINARY, Bytes({0, 0, 0xFF, 0, 0x80})},
                      ValueCase{"empty binary", REG_BINARY, {}},
                      ValueCase{"dword", REG_DWORD, Bytes({0x78, 0x56, 0x34, 0x12})},
                      ValueCase{"short dword", REG_DWORD, Bytes({1, 2})},
                      ValueCase{"qword", REG_QWORD, Bytes({1, 2, 3, 4, 5, 6, 7, 0x80})},
                      ValueCase{"none", REG_NONE, Bytes({9})},
                      ValueCase{"unknown type", 0x12345, Bytes({1, 2, 3})}),
    [](const auto& param) {
        std::string name = param.param.what;
        for (auto& c : name) c = c == ' ' ? '_' : c;
        return name;
    });

TEST_F(RegistryTest, QueryReportsSizesAndMissingValuesAsWindowsDoes) {
    HKEY key = create(L"Software\\Query");
    const auto text = Text(L"hello");  // 12 bytes
    set(key, L"text", REG_SZ, text);

    DWORD type = 0;
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"text", &type, nullptr, &size), 0);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(type, REG_SZ);

    std::vector<BYTE> small(5);
    size = 5;
    EXPECT_EQ(RegQueryValueExW(key, L"text", &type, small.data(), &size), Code(ERROR_MORE_DATA));
    EXPECT_EQ(size, 12u);

    std::vector<BYTE> large(40, 0xCC);
    size = 40;
    EXPECT_EQ(RegQueryValueExW(key, L"text", nullptr, large.data(), &size), 0);
    EXPECT_EQ(size, 12u);
    EXPECT_EQ(std::vector<BYTE>(large.begin(), large.begin() + 12), text);
    EXPECT_EQ(large[12], 0xCC);  // nothing written past the data

    EXPECT_EQ(RegQueryValueExW(key, L"text", nullptr, nullptr, nullptr), 0);  // presence only
    EXPECT_EQ(RegQueryValueExW(key, L"missing", &type, nullptr, &size), Code(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegQueryValueExW(key, L"text", &type, large.data(), nullptr), Code(ERROR_INVALID_PARAMETER));
}

TEST_F(RegistryTest, TheDefaultValueHasTheEmptyName) {
    HKEY key = create(L"Software\\Default");
    set(key, nullptr, REG_SZ, Text(L"by null"));
    DWORD type = 0;
    std::vector<BYTE> data;
    ASSERT_EQ(get(key, L"", type, data), 0);
    EXPECT_EQ(data, Text(L"by null"));
    EXPECT_EQ(RegDeleteValueW(key, L""), 0);
    EXPECT_EQ(get(key, nullptr, type, data), Code(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue) {
    HKEY key = create(L"Software\\DeleteValue");
    set(key, L"a", REG_DWORD, Bytes({1, 0, 0, 0}));
    set(key, L"b", REG_DWORD, Bytes({2, 0, 0, 0}));
    EXPECT_EQ(RegDeleteValueW(key, L"A"), 0);
    EXPECT_EQ(RegDeleteValueW(key, L"a"), Code(ERROR_FILE_NOT_FOUND));
    DWORD values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key, nullptr, &values), 0);
    EXPECT_EQ(values, 1u);
}

TEST_F(RegistryTest, DeleteKeyRefusesKeysWithSubkeysAndRoots) {
    HKEY parent = create(L"Software\\Parent");
    create(L"Software\\Parent\\Child");
    set(parent, L"v", REG_DWORD, Bytes({1, 0, 0, 0}));

    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Parent"), Code(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(exists(L"Software\\Parent\\Child"));
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Parent\\CHILD"), 0);
    EXPECT_FALSE(exists(L"Software\\Parent\\Child"));
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Parent\\Child"), Code(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Parent"), 0);
    EXPECT_FALSE(exists(L"Software\\Parent"));

    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, L""), Code(ERROR_ACCESS_DENIED));
    EXPECT_EQ(RegDeleteKeyW(HKEY_LOCAL_MACHINE, nullptr), Code(ERROR_INVALID_PARAMETER));
}

TEST_F(RegistryTest, DeleteTreeRemovesEverythingBelow) {
    HKEY top = create(L"Software\\Tree");
    HKEY deep = create(L"Software\\Tree\\A\\B\\C");
    set(top, L"v", REG_DWORD, Bytes({1, 0, 0, 0}));
    set(deep, L"w", REG_DWORD, Bytes({1, 0, 0, 0}));

    // Without a subkey: the key's contents go, the key stays.
    EXPECT_EQ(RegDeleteTreeW(top, nullptr), 0);
    EXPECT_TRUE(exists(L"Software\\Tree"));
    DWORD subKeys = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(top, &subKeys, &values), 0);
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(values, 0u);

    create(L"Software\\Tree\\A\\B");
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"software\\tree"), 0);
    EXPECT_FALSE(exists(L"Software\\Tree"));
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Tree"), Code(ERROR_FILE_NOT_FOUND));
}

TEST_F(RegistryTest, HandleOfADeletedKeyReportsKeyDeletedEvenWhenTheNameReturns) {
    HKEY stale = create(L"Software\\Gone");
    HKEY child = create(L"Software\\Gone\\Child");
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Gone"), 0);
    create(L"Software\\Gone\\Child");  // the same names again, new keys

    std::wstring name;
    DWORD type = 0;
    std::vector<BYTE> data;
    HKEY key = nullptr;
    const BYTE one = 1;
    EXPECT_EQ(get(stale, L"v", type, data), Code(ERROR_KEY_DELETED));
    EXPECT_EQ(RegSetValueExW(child, L"v", REG_BINARY, &one, 1), Code(ERROR_KEY_DELETED));
    EXPECT_EQ(RegEnumKeyExW(stale, 0, name), Code(ERROR_KEY_DELETED));
    EXPECT_EQ(RegEnumValueW(stale, 0, name), Code(ERROR_KEY_DELETED));
    EXPECT_EQ(RegOpenKeyExW(stale, L"Child", 0, KEY_READ, &key), Code(ERROR_KEY_DELETED));
    EXPECT_EQ(RegCreateKeyExW(stale, L"New", 0, KEY_ALL_ACCESS, &key, nullptr), Code(ERROR_KEY_DELETED));
    EXPECT_EQ(RegDeleteTreeW(stale, nullptr), Code(ERROR_KEY_DELETED));
    EXPECT_EQ(RegQueryInfoKeyW(stale, nullptr, nullptr), Code(ERROR_KEY_DELETED));
}

// The system keeps values in an order of its own ("values are not ordered",
// RegEnumValueW's page): each value comes once, with its latest data. The
// machine's creation order is checked with the machine.
TEST_F(RegistryTest, EnumeratesSubkeysByNameAndEachValueOnce) {
    HKEY key = create(L"Software\\Enum");
    for (const wchar_t* name : {L"beta", L"Alpha", L"gamma", L"Beta2"}) create(std::wstring(L"Software\\Enum\\") + name);
    EXPECT_EQ(subkeys(key), (std::vector<std::wstring>{L"Alpha", L"beta", L"Beta2", L"gamma"}));

    set(key, L"z", REG_DWORD, Bytes({1, 0, 0, 0}));
    set(key, L"a", REG_BINARY, Bytes({7}));
    set(key, L"z", REG_DWORD, Bytes({3, 0, 0, 0}));  // rewritten, not added
    struct Value {
        std::wstring name;
        DWORD type;
        std::vector<BYTE> data;
        bool operator==(const Value&) const = default;
    };
    std::vector<Value> values;
    std::wstring name;
    DWORD type = 0;
    std::vector<BYTE> data;
    for (DWORD i = 0; i < 2; ++i) {
        ASSERT_EQ(RegEnumValueW(key, i, name, &type, &data), 0) << i;
        values.push_back({name, type, data});
    }
    std::ranges::sort(values, {}, &Value::name);
    EXPECT_EQ(values, (std::vector<Value>{{L"a", REG_BINARY, Bytes({7})}, {L"z", REG_DWORD, Bytes({3, 0, 0, 0})}}));
    EXPECT_EQ(RegEnumValueW(key, 2, name), Code(ERROR_NO_MORE_ITEMS));
    EXPECT_EQ(RegEnumKeyExW(key, 4, name), Code(ERROR_NO_MORE_ITEMS));
}

TEST_F(RegistryTest, BadHandlesAndArgumentsFailWithoutHarm) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Closed", 0, KEY_ALL_ACCESS, &key, nullptr), 0);
    EXPECT_EQ(RegCloseKey(key), 0);
    EXPECT_EQ(RegCloseKey(key), Code(ERROR_INVALID_HANDLE));
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(key, L"v", nullptr, nullptr, &size), Code(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegQueryValueExW(nullptr, L"v", nullptr, nullptr, &size), Code(ERROR_INVALID_HANDLE));
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), 0);  // predefined keys stay open
    EXPECT_TRUE(exists(L"Software"));

    HKEY out = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"\\Software", 0, KEY_READ, &out), Code(ERROR_BAD_PATHNAME));
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\V", 1, KEY_ALL_ACCESS, &out, nullptr),
              Code(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software", 0, KEY_READ, nullptr), Code(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, L"v", REG_BINARY, nullptr, 4), Code(ERROR_INVALID_PARAMETER));

    // Names that are no key names: an empty level, more than 255 characters.
    SKIP_UNDER_WINE("RegOpenKeyExW takes an empty level between two backslashes as none, and RegCreateKeyExW "
                    "makes a key of a 256-character name");
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\\\Classes", 0, KEY_READ, &out), Code(ERROR_BAD_PATHNAME));
    const std::wstring tooLong(256, L'k');
    EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, tooLong.c_str(), 0, KEY_ALL_ACCESS, &out, nullptr),
              Code(ERROR_INVALID_PARAMETER));
}

TEST_F(RegistryTest, ThirtyTwoBitViewFlagsAreAcceptedAndShareOneView) {
    HKEY key32 = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\View", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, &key32,
                              nullptr),
              0);
    set(key32, L"v", REG_DWORD, Bytes({5, 0, 0, 0}));
    HKEY key64 = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\View", 0, KEY_READ | KEY_WOW64_64KEY, &key64), 0);
    DWORD type = 0;
    std::vector<BYTE> data;
    EXPECT_EQ(get(key64, L"v", type, data), 0);
    RegCloseKey(key32);
    RegCloseKey(key64);
}

struct FaultCase {
    const char* what;
    faults::Operation operation;
    LONG (*call)(HKEY quillon);
};

class RegistryFaultTest : public RegistryTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(RegistryFaultTest, InjectedFailureIsReturnedAndChangesNothing) {
    const FaultCase& c = GetParam();
    HKEY quillon = create(L"Software\\Quillon");
    set(quillon, L"Existing", REG_DWORD, Bytes({1, 0, 0, 0}));
    create(L"Software\\Quillon\\Existing");
    faults::Add({c.operation, 1, ERROR_DISK_FULL, L"HKEY_LOCAL_MACHINE\\Software\\Quillon"});

    EXPECT_EQ(c.call(quillon), Code(ERROR_DISK_FULL));
    faults::Clear();
    DWORD subKeys = 0, values = 0;
    ASSERT_EQ(RegQueryInfoKeyW(quillon, &subKeys, &values), 0);
    EXPECT_EQ(subKeys, 1u);
    EXPECT_EQ(values, 1u);
    // Once the rule is used up, the same call succeeds.
    faults::Add({c.operation, 2, ERROR_DISK_FULL, L"HKEY_LOCAL_MACHINE\\Software\\Quillon"});
    EXPECT_EQ(c.call(quillon), 0);
}

LONG OpenExisting(HKEY) {
    HKEY key = nullptr;
    const LONG error = RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quillon\\Existing", 0, KEY_READ, &key);
    RegCloseKey(key);
    return error;
}

LONG CreateNew(HKEY) {
    HKEY key = nullptr;
    const LONG error = RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"software\\quillon\\New", 0, KEY_ALL_ACCESS, &key, nullptr);
    RegCloseKey(key);
    if (error == 0) RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"Software\\Quillon\\New");
    return error;
}

LONG SetValue(HKEY quillon) {
    const BYTE data[] = {2, 0, 0, 0};
    return RegSetValueExW(quillon, L"Existing", REG_DWORD, data, 4);
}

LONG DeleteValue(HKEY quillon) {
    const LONG error = RegDeleteValueW(quillon, L"Existing");
    if (error == 0) {
        const BYTE data[] = {1, 0, 0, 0};
        RegSetValueExW(quillon, L"Existing", REG_DWORD, data, 4);
    }
    return error;
}

LONG DeleteKey(HKEY) {
    const LONG error = RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Quillon\\Existing");
    if (error == 0) {
        HKEY key = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Quillon\\Existing", 0, KEY_ALL_ACCESS, &key, nullptr);
        RegCloseKey(key);
    }
    return error;
}

INSTANTIATE_TEST_SUITE_P(Operations, RegistryFaultTest,
                         ::testing::Values(FaultCase{"open", faults::Operation::RegistryOpen, OpenExisting},
                                           FaultCase{"create", faults::Operation::RegistryWrite, CreateNew},
                                           FaultCase{"set", faults::Operation::RegistryWrite, SetValue},
                                           FaultCase{"delete_value", faults::Operation::RegistryDelete, DeleteValue},
                                           FaultCase{"delete_key", faults::Operation::RegistryDelete, DeleteKey}),
                         [](const auto& param) { return std::string(param.param.what); });

TEST_F(RegistryTest, WriteFaultDoesNotHitOpeningAnExistingKeyOrOtherPaths) {
    create(L"Software\\Quillon");
    faults::Add({faults::Operation::RegistryWrite, 0, ERROR_ACCESS_DENIED, L"HKEY_LOCAL_MACHINE\\Software\\Quillon"});
    DWORD disposition = 0;
    create(L"Software\\Quillon", HKEY_LOCAL_MACHINE, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    create(L"Software\\Other");
}

}  // namespace
