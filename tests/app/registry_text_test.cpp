// Text values an earlier installation left in the registry: only a text
// value counts as text; a value of any other type counts as absent, even
// when its bytes would read as a terminated text.

#include "app/registry_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::BYTE;
using platform::DWORD;

constexpr const wchar_t* kKey = L"Software\\Quillon";
constexpr const wchar_t* kValue = L"Carpentix 7 Path";
const std::wstring kPath = L"C:\\Apps\\Carpentix 7\\Carpentix.exe";
constexpr DWORD kRegLink = 6;

std::vector<BYTE> TextBytes(const std::wstring& text) {
    std::vector<BYTE> bytes;
    for (const std::byte b : platform::WideToUtf16LeBytes(text, true)) bytes.push_back(static_cast<BYTE>(b));
    return bytes;
}

// The path as a list of texts: itself, then the list's closing zero.
std::vector<BYTE> MultiTextBytes(const std::wstring& text) {
    std::vector<BYTE> bytes = TextBytes(text);
    bytes.insert(bytes.end(), {0, 0});
    return bytes;
}

class RegistryTextTest : public testing_support::MachineTest {
protected:
    std::optional<std::wstring> StoreAndRead(DWORD type, const std::vector<BYTE>& bytes) {
        app::RegistryKeyHolder key;
        EXPECT_EQ(platform::RegCreateKeyExW(platform::HKEY_LOCAL_MACHINE, kKey, 0, platform::KEY_ALL_ACCESS,
                                            key.out(), nullptr),
                  platform::ERROR_SUCCESS);
        EXPECT_EQ(platform::RegSetValueExW(key.get(), kValue, type, bytes.data(), static_cast<DWORD>(bytes.size())),
                  platform::ERROR_SUCCESS);
        return app::ReadRegistryText(key.get(), kValue);
    }
};

TEST_F(RegistryTextTest, OnlyTextTypesCountAsText) {
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> bytes;
        std::optional<std::wstring> text;
    };
    const std::vector<Case> cases{
        {"text", platform::REG_SZ, TextBytes(kPath), kPath},
        {"expandable text", platform::REG_EXPAND_SZ, TextBytes(kPath), kPath},
        {"list of texts", platform::REG_MULTI_SZ, MultiTextBytes(kPath), std::nullopt},
        {"binary holding a terminated text", platform::REG_BINARY, TextBytes(kPath), std::nullopt},
        {"number whose bytes read as \"C\"", platform::REG_DWORD, {'C', 0, 0, 0}, std::nullopt},
        {"eight-byte number", platform::REG_QWORD, {'C', 0, ':', 0, 0, 0, 0, 0}, std::nullopt},
        {"no type", platform::REG_NONE, TextBytes(kPath), std::nullopt},
        {"symbolic link", kRegLink, TextBytes(kPath), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(StoreAndRead(c.type, c.bytes), c.text) << c.what;
    }
}

}  // namespace
