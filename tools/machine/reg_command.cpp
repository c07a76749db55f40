// machine reg query|add|delete: the registry of the machine from the shell,
// with the syntax and output of the Windows reg tool.

#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"
#include "tools/machine/commands.h"

namespace machine_tool {

namespace {

using platform::BYTE;
using platform::DWORD;
using platform::HKEY;
using platform::LONG;

constexpr const char* kUsage =
    "reg query KEY [/v NAME | /ve]\n"
    "       machine reg add KEY [/v NAME | /ve] [/t TYPE] [/s SEPARATOR] [/d DATA] [/f]\n"
    "       machine reg delete KEY [/v NAME | /ve | /va] [/f]";
constexpr const char* kNotFound = "ERROR: The system was unable to find the specified registry key or value.";
constexpr const char* kDone = "The operation completed successfully.";

std::string Lower(std::string text) {
    for (auto& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// A key named on the command line: its root and the path below it.
struct KeyName {
    HKEY root = nullptr;
    std::wstring full;  // as reg prints it: the root's long name, then the path as typed
    std::wstring below;
};

std::optional<KeyName> ParseKey(const std::string& text) {
    struct Root {
        const char* shortName;
        const char* longName;
        HKEY key;
    };
    const Root roots[] = {
        {"hklm", "HKEY_LOCAL_MACHINE", platform::HKEY_LOCAL_MACHINE},
        {"hkcu", "HKEY_CURRENT_USER", platform::HKEY_CURRENT_USER},
        {"hkcr", "HKEY_CLASSES_ROOT", platform::HKEY_CLASSES_ROOT},
        {"hku", "HKEY_USERS", platform::HKEY_USERS},
    };
    std::wstring path = platform::Utf8ToWide(text);
    while (!path.empty() && path.back() == L'\\') path.pop_back();
    const auto separator = path.find(L'\\');
    const std::string head = Lower(platform::WideToUtf8(path.substr(0, separator)));
    for (const Root& root : roots) {
        if (head != root.shortName && head != Lower(root.longName)) continue;
        KeyName name{root.key, platform::Utf8ToWide(root.longName), {}};
        if (separator != std::wstring::npos) {
            name.below = path.substr(separator + 1);
            if (name.below.empty()) return std::nullopt;
            name.full += L'\\' + name.below;
        }
        return name;
    }
    return std::nullopt;
}

// The switches after the key. Each switch at most once.
struct Switches {
    std::optional<std::string> value;  // /v NAME
    bool defaultValue = false;         // /ve
    bool allValues = false;            // /va
    std::optional<std::string> type;   // /t
    std::optional<std::string> data;   // /d
    std::optional<std::string> separator;  // /s
    bool force = false;                // /f
};

std::optional<Switches> ParseSwitches(Args args, const std::string& allowed) {
    Switches s;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string name = Lower(args[i]);
        if (name.size() < 2 || (name[0] != '/' && name[0] != '-')) return std::nullopt;
        const std::string flag = name.substr(1);
        if (allowed.find(" " + flag + " ") == std::string::npos) return std::nullopt;
        auto take = [&](std::optional<std::string>& into) {
            if (into || i + 1 >= args.size()) return false;
            into = args[++i];
            return true;
        };
        auto set = [](bool& into) {
            if (into) return false;
            into = true;
            return true;
        };
        bool ok = false;
        if (flag == "v") ok = take(s.value);
        else if (flag == "t") ok = take(s.type);
        else if (flag == "d") ok = take(s.data);
        else if (flag == "s") ok = take(s.separator);
        else if (flag == "ve") ok = set(s.defaultValue);
        else if (flag == "va") ok = set(s.allValues);
        else if (flag == "f") ok = set(s.force);
        if (!ok) return std::nullopt;
    }
    if ((s.value ? 1 : 0) + (s.defaultValue ? 1 : 0) + (s.allValues ? 1 : 0) > 1) return std::nullopt;
    return s;
}

int Failed(LONG error) {
    if (error == static_cast<LONG>(platform::ERROR_FILE_NOT_FOUND) ||
        error == static_cast<LONG>(platform::ERROR_KEY_DELETED)) {
        std::cerr << kNotFound << "\n";
    } else if (error == static_cast<LONG>(platform::ERROR_ACCESS_DENIED)) {
        std::cerr << "ERROR: Access is denied.\n";
    } else {
        std::cerr << "ERROR: The registry operation failed (error " << error << ").\n";
    }
    return 1;
}

bool Confirm(const std::string& question) {
    std::cout << question << " (Yes/No)? " << std::flush;
    std::string answer;
    std::getline(std::cin, answer);
    answer = Lower(answer);
    if (answer == "y" || answer == "yes") return true;
    std::cout << "The operation was cancelled by the user.\n";
    return false;
}

// ---- types and data ----

struct TypeName {
    DWORD type;
    const char* name;
};
constexpr TypeName kTypes[] = {
    {platform::REG_NONE, "REG_NONE"},         {platform::REG_SZ, "REG_SZ"},
    {platform::REG_EXPAND_SZ, "REG_EXPAND_SZ"}, {platform::REG_BINARY, "REG_BINARY"},
    {platform::REG_DWORD, "REG_DWORD"},       {platform::REG_MULTI_SZ, "REG_MULTI_SZ"},
    {platform::REG_QWORD, "REG_QWORD"},
};

std::string NameOfType(DWORD type) {
    for (const auto& t : kTypes) {
        if (t.type == type) return t.name;
    }
    return "REG_UNKNOWN";
}

std::optional<DWORD> TypeOfName(const std::string& name) {
    for (const auto& t : kTypes) {
        if (Lower(name) == Lower(t.name)) return t.type;
    }
    return std::nullopt;
}

std::string Hex(const std::vector<BYTE>& data) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (BYTE b : data) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

std::wstring TextOf(const std::vector<BYTE>& data) {
    return platform::Utf16LeBytesToWide(std::as_bytes(std::span<const BYTE>(data)));
}

std::string ShowData(DWORD type, const std::vector<BYTE>& data) {
    char number[32];
    switch (type) {
    case platform::REG_SZ:
    case platform::REG_EXPAND_SZ: {
        std::wstring text = TextOf(data);
        text = text.substr(0, text.find(L'\0'));
        return platform::WideToUtf8(text);
    }
    case platform::REG_MULTI_SZ: {
        std::wstring text = TextOf(data);
        while (!text.empty() && text.back() == L'\0') text.pop_back();
        std::string out;
        for (wchar_t c : text) out += c == L'\0' ? std::string("\\0") : platform::WideToUtf8(std::wstring(1, c));
        return out;
    }
    case platform::REG_DWORD:
        if (data.size() != 4) break;
        std::snprintf(number, sizeof number, "0x%x",
                      static_cast<unsigned>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<unsigned>(data[3]) << 24));
        return number;
    case platform::REG_QWORD: {
        if (data.size() != 8) break;
        unsigned long long value = 0;
        for (int i = 7; i >= 0; --i) value = value << 8 | data[static_cast<std::size_t>(i)];
        std::snprintf(number, sizeof number, "0x%llx", value);
        return number;
    }
    default:
        break;
    }
    return Hex(data);
}

std::vector<BYTE> TextBytes(const std::wstring& text) {
    std::vector<BYTE> out;
    for (std::byte b : platform::WideToUtf16LeBytes(text, true)) out.push_back(std::to_integer<BYTE>(b));
    return out;
}

std::optional<unsigned long long> ParseNumber(const std::string& text, unsigned long long max) {
    if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
    try {
        std::size_t used = 0;
        const unsigned long long value = std::stoull(text, &used, 0);
        if (used != text.size() || value > max) return std::nullopt;
        return value;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes reg add stores for DATA of a type; nullopt when DATA does not fit.
std::optional<std::vector<BYTE>> DataBytes(DWORD type, const std::string& data, const std::string& separator) {
    switch (type) {
    case platform::REG_SZ:
    case platform::REG_EXPAND_SZ:
        return TextBytes(platform::Utf8ToWide(data));
    case platform::REG_MULTI_SZ: {
        std::vector<BYTE> out;
        if (separator.empty()) return std::nullopt;
        std::size_t start = 0;
        while (!data.empty()) {
            const auto at = data.find(separator, start);
            const auto item = TextBytes(platform::Utf8ToWide(data.substr(start, at - start)));
            out.insert(out.end(), item.begin(), item.end());
            if (at == std::string::npos) break;
            start = at + separator.size();
        }
        out.push_back(0);
        out.push_back(0);
        return out;
    }
    case platform::REG_DWORD:
    case platform::REG_QWORD: {
        const std::size_t size = type == platform::REG_DWORD ? 4 : 8;
        const auto value = ParseNumber(data.empty() ? "0" : data, size == 4 ? 0xFFFFFFFFull : ~0ull);
        if (!value) return std::nullopt;
        std::vector<BYTE> out;
        for (std::size_t i = 0; i < size; ++i) out.push_back(static_cast<BYTE>(*value >> (8 * i)));
        return out;
    }
    default: {
        if (data.size() % 2 != 0) return std::nullopt;
        std::vector<BYTE> out;
        for (std::size_t i = 0; i < data.size(); i += 2) {
            const int high = HexDigit(data[i]);
            const int low = HexDigit(data[i + 1]);
            if (high < 0 || low < 0) return std::nullopt;
            out.push_back(static_cast<BYTE>(high << 4 | low));
        }
        return out;
    }
    }
}

// ---- the operations ----

class OpenKey {
public:
    ~OpenKey() {
        if (key_ != nullptr) platform::RegCloseKey(key_);
    }
    HKEY* out() { return &key_; }
    HKEY get() const { return key_; }

private:
    HKEY key_ = nullptr;
};

std::string ValueLine(const std::wstring& name, DWORD type, const std::vector<BYTE>& data) {
    const std::string shown = name.empty() ? "(Default)" : platform::WideToUtf8(name);
    return "    " + shown + "    " + NameOfType(type) + "    " + ShowData(type, data);
}

// The name of a value with the case it was created with.
std::wstring StoredValueName(HKEY key, const std::wstring& name) {
    std::wstring item;
    for (DWORD i = 0; platform::RegEnumValueW(key, i, item) == 0; ++i) {
        if (platform::EqualsIgnoreCase(item, name)) return item;
    }
    return name;
}

int Query(const KeyName& name, const Switches& s) {
    OpenKey key;
    if (const LONG error = platform::RegOpenKeyExW(name.root, name.below.c_str(), 0, platform::KEY_READ, key.out())) {
        return Failed(error);
    }
    const std::string header = "\n" + platform::WideToUtf8(name.full) + "\n";
    if (s.value || s.defaultValue) {
        const std::wstring valueName = s.value ? platform::Utf8ToWide(*s.value) : std::wstring();
        DWORD type = 0;
        DWORD size = 0;
        LONG error = platform::RegQueryValueExW(key.get(), valueName.c_str(), &type, nullptr, &size);
        std::vector<BYTE> data(size);
        if (error == 0) error = platform::RegQueryValueExW(key.get(), valueName.c_str(), &type, data.data(), &size);
        if (error == static_cast<LONG>(platform::ERROR_FILE_NOT_FOUND) && s.defaultValue) {
            std::cout << header << "    (Default)    REG_SZ    (value not set)\n\n";
            return 0;
        }
        if (error != 0) return Failed(error);
        data.resize(size);
        std::cout << header << ValueLine(StoredValueName(key.get(), valueName), type, data) << "\n\n";
        return 0;
    }
    std::string out = header;
    std::wstring item;
    DWORD type = 0;
    std::vector<BYTE> data;
    for (DWORD i = 0; platform::RegEnumValueW(key.get(), i, item, &type, &data) == 0; ++i) {
        out += ValueLine(item, type, data) + "\n";
    }
    out += "\n";
    for (DWORD i = 0; platform::RegEnumKeyExW(key.get(), i, item) == 0; ++i) {
        out += platform::WideToUtf8(name.full + L'\\' + item) + "\n";
    }
    std::cout << out;
    return 0;
}

int Add(const KeyName& name, const Switches& s) {
    if (name.below.empty() || s.allValues) return Usage(kUsage);
    const DWORD type = s.type ? TypeOfName(*s.type).value_or(0xFFFFFFFFu) : platform::REG_SZ;
    if (type == 0xFFFFFFFFu) return Usage(kUsage);
    const auto bytes = DataBytes(type, s.data.value_or(""), s.separator.value_or("\\0"));
    if (!bytes) return Usage(kUsage);

    OpenKey key;
    if (const LONG error = platform::RegCreateKeyExW(name.root, name.below.c_str(), 0, platform::KEY_ALL_ACCESS,
                                                     key.out(), nullptr)) {
        return Failed(error);
    }
    const bool setsValue = s.value || s.defaultValue || s.type || s.data;
    if (setsValue) {
        const std::wstring valueName = s.value ? platform::Utf8ToWide(*s.value) : std::wstring();
        const bool exists = platform::RegQueryValueExW(key.get(), valueName.c_str(), nullptr, nullptr, nullptr) == 0;
        if (exists && !s.force && !Confirm("Value " + s.value.value_or("") + " exists, overwrite")) return 1;
        const LONG error = platform::RegSetValueExW(key.get(), valueName.c_str(), type, bytes->data(),
                                                    static_cast<DWORD>(bytes->size()));
        if (error != 0) return Failed(error);
    }
    std::cout << kDone << "\n";
    return 0;
}

int Delete(const KeyName& name, const Switches& s) {
    if (s.type || s.data || s.separator) return Usage(kUsage);
    const bool values = s.value || s.defaultValue || s.allValues;
    if (!values) {
        if (name.below.empty()) return Usage(kUsage);
        if (!s.force && !Confirm("Permanently delete the registry key " + platform::WideToUtf8(name.full))) return 1;
        if (const LONG error = platform::RegDeleteTreeW(name.root, name.below.c_str())) return Failed(error);
        std::cout << kDone << "\n";
        return 0;
    }
    OpenKey key;
    if (const LONG error = platform::RegOpenKeyExW(name.root, name.below.c_str(), 0, platform::KEY_ALL_ACCESS,
                                                   key.out())) {
        return Failed(error);
    }
    if (s.allValues) {
        if (!s.force && !Confirm("Delete all values under the registry key " + platform::WideToUtf8(name.full))) {
            return 1;
        }
        std::wstring item;
        while (platform::RegEnumValueW(key.get(), 0, item) == 0) {
            if (const LONG error = platform::RegDeleteValueW(key.get(), item.c_str())) return Failed(error);
        }
    } else {
        const std::wstring valueName = s.value ? platform::Utf8ToWide(*s.value) : std::wstring();
        if (!s.force && !Confirm("Delete the registry value " + s.value.value_or("(Default)"))) return 1;
        if (const LONG error = platform::RegDeleteValueW(key.get(), valueName.c_str())) return Failed(error);
    }
    std::cout << kDone << "\n";
    return 0;
}

}  // namespace

int RunReg(Args args) {
    if (args.size() < 2) return Usage(kUsage);
    const std::string operation = Lower(args[0]);
    const auto key = ParseKey(args[1]);
    if (!key) return Usage(kUsage);
    const Args rest = args.subspan(2);
    if (operation == "query") {
        const auto s = ParseSwitches(rest, " v ve ");
        return s ? Query(*key, *s) : Usage(kUsage);
    }
    if (operation == "add") {
        const auto s = ParseSwitches(rest, " v ve t s d f ");
        return s ? Add(*key, *s) : Usage(kUsage);
    }
    if (operation == "delete") {
        const auto s = ParseSwitches(rest, " v ve va f ");
        return s ? Delete(*key, *s) : Usage(kUsage);
    }
    return Usage(kUsage);
}

}  // namespace machine_tool
