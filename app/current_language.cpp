#include "app/languages.h"
#include "app/runtime_locale.h"

namespace app {

namespace {

platform::UINT AnsiCodePage(platform::LCID locale) {
    const std::optional<platform::DWORD> codePage =
        platform::GetLocaleInfoNumber(locale, platform::LOCALE_IDEFAULTANSICODEPAGE | platform::LOCALE_RETURN_NUMBER);
    if (!codePage || *codePage == 0) return platform::GetACP();
    return *codePage;
}

// Steps shared by every SetLanguage, also when the language stays the same.
void Fill(LanguageRecord& record, int language) {
    record.language = language;
    record.locale = LocaleForLanguage(language);
    record.codePage = AnsiCodePage(record.locale);
    record.resourceModule = nullptr;
    record.rightToLeft = IsRightToLeft(language);
}

LanguageRecord CreateRecord() {
    LanguageRecord record;
    record.locale = LocaleForLanguage(kFrench);
    platform::UseProcessWideRuntimeLocale();
    ApplyRuntimeLocale(record.locale);
    platform::SetThreadLocale(record.locale);
    return record;
}

LanguageRecord& Record() {
    static LanguageRecord record = CreateRecord();
    return record;
}

}  // namespace

const LanguageRecord& CurrentLanguage() { return Record(); }

void SetLanguage(int language) {
    LanguageRecord& record = Record();
    if (language != record.language) ApplyRuntimeLocale(LocaleForLanguage(language));
    Fill(record, language);
}

}  // namespace app
