#include "app/runtime_locale.h"

#include <array>
#include <clocale>
#include <locale>
#include <stdexcept>

#include "platform/locale.h"

namespace app {

namespace {

// The standard library reports an unsupported name by an exception; keep
// that inside this one place.
bool TryNamedLocale(const std::string& name, std::locale* out) {
    try {
        *out = std::locale(name);
        return true;
    } catch (const std::runtime_error&) {
        return false;
    }
}

std::locale LanguageLocale(const std::string& runtimeName) {
    std::locale named;
    if (!runtimeName.empty() && TryNamedLocale(runtimeName, &named)) return named;
    if (TryNamedLocale("", &named)) return named;
    return std::locale::classic();
}

// The categories that follow the language; LC_NUMERIC stays "C" so numbers
// are always written with "." and without grouping.
constexpr std::array<int, 4> kFollowingCategories{LC_COLLATE, LC_CTYPE, LC_MONETARY, LC_TIME};

}  // namespace

std::wstring SystemLocaleName(platform::LCID locale) {
    std::array<wchar_t, platform::LOCALE_NAME_MAX_LENGTH> name{};
    const int written = platform::LCIDToLocaleName(locale, name.data(), static_cast<int>(name.size()), 0);
    if (written <= 0) return {};
    name.back() = L'\0';
    return std::wstring(name.data());
}

void ApplyRuntimeLocale(platform::LCID locale) {
    const std::string runtimeName = platform::RuntimeLocaleName(SystemLocaleName(locale));

    const std::locale language = LanguageLocale(runtimeName);
    std::locale::global(std::locale(std::locale::classic(), language,
                                    std::locale::collate | std::locale::ctype | std::locale::monetary |
                                        std::locale::time));

    // std::locale::global also sets the C locale; settle it explicitly after.
    std::setlocale(LC_ALL, "C");
    if (runtimeName.empty()) return;
    for (const int category : kFollowingCategories) std::setlocale(category, runtimeName.c_str());
}

}  // namespace app
