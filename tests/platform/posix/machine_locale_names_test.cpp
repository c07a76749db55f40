// Locale names in the host's forms: the machine's defaults come from the
// host's LANG ("de_DE.UTF-8"), and the runtime library takes the host's
// names. Windows has neither form.

#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/locale.h"

namespace {

using namespace platform;

TEST(MachineLocaleNames, HostFormsGiveTheLcid) {
    const std::pair<const wchar_t*, LCID> cases[] = {
        {L"de_DE.UTF-8", 0x0407},
        {L"de_DE", 0x0407},
        {L"de_DE@euro", 0x0407},
        {L"de_LU.UTF-8", 0x0407},  // territory unknown to the table: the language's main locale
        {L"fr_CA.UTF-8", 0x0C0C},
        {L"en_US.ISO-8859-1", 0x0409},
        {L"pt_PT.UTF-8", 0x0816},
        {L"zh_TW.UTF-8", 0x0404},
        {L"sr_RS.UTF-8@latin", 0x241A},
        {L"sr_RS.UTF-8", 0x281A},
        {L"no_NO.UTF-8", 0x0414},
        {L"de-LU", 0},  // a system name the table lacks is not completed from its language
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(LocaleNameToLCID(name, 0), expected) << name;
}

TEST(MachineLocaleNames, RuntimeNamesAreTheHosts) {
    const std::pair<const wchar_t*, const char*> cases[] = {
        {L"de-DE", "de_DE.UTF-8"},
        {L"fr-CA", "fr_CA.UTF-8"},
        {L"es-ES_tradnl", "es_ES.UTF-8"},
        {L"de-DE_phoneb", "de_DE.UTF-8"},
        {L"sr-Latn-RS", "sr_RS.UTF-8@latin"},
        {L"sr-Latn-CS", "sr_RS.UTF-8@latin"},
        {L"sr-Cyrl-CS", "sr_RS.UTF-8"},
        {L"zh-CN", "zh_CN.UTF-8"},
        {L"de", "de_DE.UTF-8"},
    };
    for (const auto& [name, expected] : cases) EXPECT_EQ(RuntimeLocaleName(name), expected) << name;
}

}  // namespace
