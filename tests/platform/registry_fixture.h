// A fresh machine whose registry keys, opened or created by a test, are
// closed again at its end; and the small readers and writers of values the
// registry tests share.
#pragma once

#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace testing_support {

constexpr platform::LONG Code(platform::DWORD error) { return static_cast<platform::LONG>(error); }

// Everything below a key, as text: names with their case, types and bytes.
inline std::string DumpKey(platform::HKEY key, const std::string& indent = "") {
    std::string out;
    std::wstring name;
    platform::DWORD type = 0;
    std::vector<platform::BYTE> data;
    for (platform::DWORD i = 0; platform::RegEnumValueW(key, i, name, &type, &data) == 0; ++i) {
        out += indent + "value '" + platform::WideToUtf8(name) + "' type " + std::to_string(type) + " [";
        for (platform::BYTE b : data) out += std::to_string(b) + ",";
        out += "]\n";
    }
    for (platform::DWORD i = 0; platform::RegEnumKeyExW(key, i, name) == 0; ++i) {
        out += indent + "key '" + platform::WideToUtf8(name) + "'\n";
        platform::HKEY child = nullptr;
        if (platform::RegOpenKeyExW(key, name.c_str(), 0, platform::KEY_READ, &child) != 0) {
            return out + "(cannot open)\n";
        }
        out += DumpKey(child, indent + "  ");
        platform::RegCloseKey(child);
    }
    return out;
}

class RegistryTest : public MachineTest {
protected:
    void TearDown() override {
        for (platform::HKEY key : open_) platform::RegCloseKey(key);
        MachineTest::TearDown();
    }

    // Creates root\path and keeps the handle until the end of the test.
    platform::HKEY create(const std::wstring& path, platform::HKEY root = platform::HKEY_LOCAL_MACHINE,
                          platform::DWORD* disposition = nullptr) {
        platform::HKEY key = nullptr;
        EXPECT_EQ(platform::RegCreateKeyExW(root, path.c_str(), platform::REG_OPTION_NON_VOLATILE,
                                            platform::KEY_ALL_ACCESS, &key, disposition),
                  Code(platform::ERROR_SUCCESS))
            << platform::WideToUtf8(path);
        if (key != nullptr) open_.push_back(key);
        return key;
    }

    platform::LONG open(const std::wstring& path, platform::HKEY* key,
                        platform::HKEY root = platform::HKEY_LOCAL_MACHINE) {
        const platform::LONG error = platform::RegOpenKeyExW(root, path.c_str(), 0, platform::KEY_READ, key);
        if (error == 0) open_.push_back(*key);
        return error;
    }

    bool exists(const std::wstring& path, platform::HKEY root = platform::HKEY_LOCAL_MACHINE) {
        platform::HKEY key = nullptr;
        return open(path, &key, root) == 0;
    }

    static void set(platform::HKEY key, const wchar_t* name, platform::DWORD type,
                    const std::vector<platform::BYTE>& data) {
        ASSERT_EQ(platform::RegSetValueExW(key, name, type, data.data(), static_cast<platform::DWORD>(data.size())),
                  Code(platform::ERROR_SUCCESS));
    }

    // Reads a value the way callers do: size first, then the bytes.
    static platform::LONG get(platform::HKEY key, const wchar_t* name, platform::DWORD& type,
                              std::vector<platform::BYTE>& data) {
        platform::DWORD size = 0;
        if (const platform::LONG error = platform::RegQueryValueExW(key, name, &type, nullptr, &size)) return error;
        data.assign(size, 0xCC);
        const platform::LONG error = platform::RegQueryValueExW(key, name, &type, data.data(), &size);
        data.resize(size);
        return error;
    }

    static std::vector<std::wstring> subkeys(platform::HKEY key) {
        std::vector<std::wstring> names;
        std::wstring name;
        for (platform::DWORD i = 0; platform::RegEnumKeyExW(key, i, name) == 0; ++i) names.push_back(name);
        return names;
    }

private:
    std::vector<platform::HKEY> open_;
};

}  // namespace testing_support
