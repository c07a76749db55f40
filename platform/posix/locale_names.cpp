// Locale names: the system's names ("de-DE") and the host's ("de_DE.UTF-8").
#include <algorithm>
#include <string>
#include <vector>

#include "platform/locale.h"
#include "platform/locale_table.h"
#include "platform/text.h"

namespace platform {

namespace {

using locale_table::Locale;

bool IsAsciiLetters(std::wstring_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) {
        return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
    });
}

bool IsAsciiDigits(std::wstring_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

std::wstring Lower(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    }
    return out;
}

std::wstring Upper(std::wstring_view text) {
    std::wstring out(text);
    for (wchar_t& c : out) {
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    return out;
}

std::vector<std::wstring_view> Split(std::wstring_view text, wchar_t separator) {
    std::vector<std::wstring_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::wstring_view::npos ? std::wstring_view::npos : end - start));
        if (end == std::wstring_view::npos) return parts;
        start = end + 1;
    }
}

// The host's names have the form language[_TERRITORY][.codeset][@modifier];
// the modifier "latin" or "cyrillic" picks the script where a language has two.
LCID FromHostName(std::wstring_view name) {
    std::wstring_view modifier;
    if (const std::size_t at = name.find(L'@'); at != std::wstring_view::npos) {
        modifier = name.substr(at + 1);
        name = name.substr(0, at);
    }
    name = name.substr(0, name.find(L'.'));
    const std::vector<std::wstring_view> parts = Split(name, L'_');
    if (parts.size() > 2 || !IsAsciiLetters(parts[0])) return 0;
    std::wstring language = Lower(parts[0]);
    if (language == L"no") language = L"nb";  // the host's older name for Norwegian Bokmål

    if (parts.size() == 2) {
        std::wstring candidate = language;
        if (language == L"sr") candidate += EqualsIgnoreCase(modifier, L"latin") ? L"-Latn" : L"-Cyrl";
        candidate += L'-';
        candidate += parts[1];
        LCID lcid = 0;
        if (locale_table::FindByName(candidate, &lcid) != nullptr) return lcid;
    }
    // A territory the table does not know still tells the language.
    const Locale* main = locale_table::MainLocaleOfLanguage(language);
    return main != nullptr ? main->lcid : 0;
}

bool IsHostForm(std::wstring_view name) { return name.find_first_of(L"_.@") != std::wstring_view::npos; }

}  // namespace

LCID LocaleNameToLCID(std::wstring_view name, DWORD /*flags*/) {
    // Nothing here may read the machine's settings: their defaults are
    // computed from this function.
    LCID lcid = 0;
    if (locale_table::FindByName(name, &lcid) != nullptr) return lcid;
    if (IsAsciiLetters(name)) {
        const Locale* main = locale_table::MainLocaleOfLanguage(name);
        return main != nullptr ? main->lcid : 0;
    }
    return IsHostForm(name) ? FromHostName(name) : 0;
}

std::string RuntimeLocaleName(std::wstring_view systemLocaleName) {
    // The sort order ("_phoneb", "_tradnl") has no meaning to the host.
    std::wstring_view name = systemLocaleName.substr(0, systemLocaleName.find(L'_'));
    if (IsAsciiLetters(name)) {
        const Locale* main = locale_table::MainLocaleOfLanguage(name);
        if (main == nullptr) return {};
        name = main->name;
    }
    const std::vector<std::wstring_view> parts = Split(name, L'-');
    if (parts.size() < 2 || parts.size() > 3 || !IsAsciiLetters(parts[0])) return {};
    const std::wstring_view script = parts.size() == 3 ? parts[1] : std::wstring_view{};
    std::wstring_view region = parts.back();
    if (!script.empty() && (script.size() != 4 || !IsAsciiLetters(script))) return {};
    if (!(region.size() == 2 && IsAsciiLetters(region)) && !(region.size() == 3 && IsAsciiDigits(region))) return {};

    const std::wstring language = Lower(parts[0]);
    std::wstring modifier;
    if (language == L"sr") {
        // The host names Serbia RS (CS is the former union), in Cyrillic
        // unless asked for Latin.
        if (EqualsIgnoreCase(region, L"CS")) region = L"RS";
        if (EqualsIgnoreCase(script, L"Latn")) modifier = L"@latin";
    }
    return WideToUtf8(language + L'_' + Upper(region) + L".UTF-8" + modifier);
}

// The runtime library's locale is already one setting for the whole process.
void UseProcessWideRuntimeLocale() {}

}  // namespace platform
