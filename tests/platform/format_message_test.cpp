// Message formatting: escapes, inserts with their conversions, line breaks,
// the system's texts and every failure path.

#include <optional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/locale.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

using namespace platform;

// Every helper call reads the format from the string itself and takes the inserts as an array of
// wide strings. Tests add further flags through extraFlags.
constexpr DWORD kFromString = FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY;

// Returns std::nullopt when formatting fails, with the reason left in the last error; the failure
// tests below read that error after each call.
std::optional<std::wstring> Format(const std::wstring& format, const std::vector<std::wstring>& inserts = {},
                                   DWORD extraFlags = 0) {
    return FormatMessageW(kFromString | extraFlags, format, 0, 0, inserts);
}

// One row of a table test: the format string, its inserts in order (%1 is inserts[0], %2 is
// inserts[1]), and the exact text expected.
struct Case {
    const wchar_t* format;
    std::vector<std::wstring> inserts;
    std::wstring expected;
};

// The row "%.%!% x" shows that '%' before '.', '!' or a space gives that character alone. %0 ends
// the output where it stands, so the "%1" after it is never looked at, even though no inserts are
// given.
TEST(FormatMessage, EscapesStandForTheirCharacters) {
    const Case cases[] = {
        {L"100%% sure", {}, L"100% sure"},
        {L"a%nb", {}, L"a\r\nb"},
        {L"a%rb", {}, L"a\rb"},
        {L"a%tb", {}, L"a\tb"},
        {L"%.%!% x", {}, L".! x"},
        {L"end%0 ignored %1", {}, L"end"},
        {L"kept\r\nbreak", {}, L"kept\r\nbreak"},
        {L"", {}, L""},
    };
    // Forms Windows leaves open (a bare line feed, a '%' at the end) are
    // the machine's: machine_format_message_test.cpp.
    for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.inserts), c.expected) << c.format;
}

// "%10" is read as insert ten, not insert one followed by '0': with ten inserts it gives "j",
// while "%1 0" with a space gives "a 0". Numeric conversions parse the insert's text as a number.
// So "-1" under %u wraps to 4294967295 (2^32 - 1), and under %I64u to 2^64 - 1. Text that is no
// number is printed as it stands, still padded to the width, as the "    x" row shows.
TEST(FormatMessage, InsertsInAnyOrderWithConversions) {
    const std::vector<std::wstring> ten = {L"a", L"b", L"c", L"d", L"e", L"f", L"g", L"h", L"i", L"j"};
    const Case cases[] = {
        {L"Update from '%1' to '%2'.", {L"7.0", L"7.10p"}, L"Update from '7.0' to '7.10p'."},
        {L"%2-%1-%2", {L"x", L"y"}, L"y-x-y"},
        {L"%10|%1 0", ten, L"j|a 0"},
        {L"[%1!s!]", {L"text"}, L"[text]"},
        {L"[%1!6s!]", {L"ab"}, L"[    ab]"},
        {L"[%1!-6s!]", {L"ab"}, L"[ab    ]"},
        {L"[%1!.2s!]", {L"abcdef"}, L"[ab]"},
        {L"[%1!ls!]", {L"wide"}, L"[wide]"},
        {L"%1!d! of %2!d!", {L"4", L"5"}, L"4 of 5"},
        {L"%1!x!/%1!X!/%1!08X!", {L"255"}, L"ff/FF/000000FF"},
        {L"%1!#x!", {L"0x1f"}, L"0x1f"},
        {L"%1!u!", {L"-1"}, L"4294967295"},
        {L"%1!I64u!", {L"-1"}, L"18446744073709551615"},
        {L"%1!+d!", {L"7"}, L"+7"},
        {L"%1!d!", {L"not a number"}, L"not a number"},
        {L"%1!5d!", {L"x"}, L"    x"},
        {L"%1", {L"%2 stays"}, L"%2 stays"},  // inserts are not formatted again
    };
    // Streaming c.format names the failing row, since all rows share one assertion.
    for (const Case& c : cases) EXPECT_EQ(Format(c.format, c.inserts), c.expected) << c.format;
}

// Every row must fail with ERROR_INVALID_PARAMETER. The causes are an insert number past the
// inserts given, a conversion without its closing '!', an unsupported conversion, a '*' width, or
// a width too large.
TEST(FormatMessage, BadInsertsFailWithoutReadingPastTheInserts) {
    const Case cases[] = {
        {L"%1", {}, L""},
        {L"%1 %3", {L"a", L"b"}, L""},
        {L"%99", {L"a"}, L""},
        {L"%1!s", {L"a"}, L""},      // unterminated format
        {L"%1!f!", {L"1.5"}, L""},   // unsupported conversion
        {L"%1!*s!", {L"5", L"a"}, L""},
        {L"%1!5000s!", {L"a"}, L""},  // width beyond reason
    };
    for (const Case& c : cases) {
        // Clears the last error, so the check after the call sees this row's error and not one
        // left by an earlier row.
        SetLastError(0);
        EXPECT_EQ(Format(c.format, c.inserts), std::nullopt) << c.format;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << c.format;
    }
}

// With IGNORE_INSERTS, "%1" and "%2!d!" pass into the output untouched, conversion and all, while
// %n still becomes CR LF.
TEST(FormatMessage, IgnoreInsertsKeepsThemButStillFormatsEscapes) {
    EXPECT_EQ(Format(L"%1 and %2!d!%n", {}, FORMAT_MESSAGE_IGNORE_INSERTS), L"%1 and %2!d!\r\n");
}

// The mask turns each line break written in the text, whether CR LF or a bare LF, into one space,
// but %n still yields CR LF. So "a\r\nb\nc%nd" becomes "a b c\r\nd".
TEST(FormatMessage, WidthMaskIgnoresLineBreaksOfTheTextOnly) {
    EXPECT_EQ(Format(L"a\r\nb\nc%nd", {}, FORMAT_MESSAGE_MAX_WIDTH_MASK), L"a b c\r\nd");
}

// The flag sets name either no source, two sources, or FROM_HMODULE alone, and each must fail with
// ERROR_INVALID_PARAMETER.
TEST(FormatMessage, SourceFlagsMustNameOneSource) {
    for (const DWORD flags : {DWORD{0}, FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_SYSTEM,
                              FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_FROM_HMODULE, FORMAT_MESSAGE_FROM_HMODULE}) {
        SetLastError(0);
        EXPECT_EQ(FormatMessageW(flags, L"text", 2, 0), std::nullopt) << flags;
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER) << flags;
    }
}

class SystemMessageFormatTest : public testing_support::MachineTest {
protected:
    static std::optional<std::wstring> FromSystem(DWORD code, LANGID language = 0, DWORD extraFlags = 0,
                                                  const std::vector<std::wstring>& inserts = {}) {
        // Looks a text up by code from the system's table rather than from a string. Inserts are
        // only used when extraFlags carries ARGUMENT_ARRAY.
        return FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | extraFlags, {}, code, language, inserts);
    }
};

// The system's wording, after the checks that hold for any wording.
TEST_F(SystemMessageFormatTest, SystemTextsEndInALineBreak) {
    // Fetched with IGNORE_INSERTS so that any '%' in the text comes back raw. The checks then
    // require exactly one line, ending in CR LF.
    const std::optional<std::wstring> busy = FromSystem(ERROR_BUSY, 0, FORMAT_MESSAGE_IGNORE_INSERTS);
    ASSERT_TRUE(busy);
    ASSERT_TRUE(busy->ends_with(L"\r\n"));
    // Drops the trailing CR LF, leaving the text's one line.
    const std::wstring busyLine = busy->substr(0, busy->size() - 2);
    EXPECT_EQ(busyLine.find_first_of(L"\r\n"), std::wstring::npos);
    // Under MAX_WIDTH_MASK the final CR LF becomes a single space, hence busyLine plus " ".
    EXPECT_EQ(FromSystem(ERROR_BUSY, 0, FORMAT_MESSAGE_MAX_WIDTH_MASK), busyLine + L" ");
    // HRESULTs cast to DWORD are looked up as codes too, and their texts also end in CR LF.
    for (const HRESULT code : {E_ACCESSDENIED, E_FAIL}) {
        const std::optional<std::wstring> text = FromSystem(static_cast<DWORD>(code));
        ASSERT_TRUE(text) << std::hex << code;
        EXPECT_TRUE(text->ends_with(L"\r\n")) << std::hex << code;
    }

    // Everything above holds for any wording; only the exact English texts below are skipped under
    // Wine.
    SKIP_UNDER_WINE("the system's message texts have Wine's own wording");
    EXPECT_EQ(*busy, L"The requested resource is in use.\r\n");
    EXPECT_EQ(FromSystem(static_cast<DWORD>(E_ACCESSDENIED)), L"Access is denied.\r\n");
    EXPECT_EQ(FromSystem(static_cast<DWORD>(E_FAIL)), L"Unspecified error\r\n");
}

TEST_F(SystemMessageFormatTest, SystemTextsTakeInserts) {
    // This text carries %1 and %2. Fetching it with IGNORE_INSERTS keeps them literal, so the test
    // can find where they stand.
    const std::optional<std::wstring> text = FromSystem(ERROR_MR_MID_NOT_FOUND, 0, FORMAT_MESSAGE_IGNORE_INSERTS);
    ASSERT_TRUE(text);
    const std::size_t first = text->find(L"%1");
    const std::size_t second = text->find(L"%2");
    ASSERT_NE(first, std::wstring::npos);
    ASSERT_NE(second, std::wstring::npos);
    ASSERT_LT(first, second);
    // Builds the expected output by splicing "1F" and "Kernel" in place of the two markers. For
    // example, "... 0x%1 ... for %2." becomes "... 0x1F ... for Kernel.".
    const std::wstring formatted = text->substr(0, first) + L"1F" + text->substr(first + 2, second - first - 2) +
                                   L"Kernel" + text->substr(second + 2);
    EXPECT_EQ(FromSystem(ERROR_MR_MID_NOT_FOUND, 0, FORMAT_MESSAGE_ARGUMENT_ARRAY, {L"1F", L"Kernel"}), formatted);
    SetLastError(0);
    // With neither IGNORE_INSERTS nor an argument array, the text's inserts have nothing to fill
    // them, so the lookup fails with ERROR_INVALID_PARAMETER.
    EXPECT_EQ(FromSystem(ERROR_MR_MID_NOT_FOUND), std::nullopt);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    SKIP_UNDER_WINE("the system's message texts have Wine's own wording");
    EXPECT_EQ(*text, L"The system cannot find message text for message number 0x%1 in the message file for %2.\r\n");
}

TEST_F(SystemMessageFormatTest, UnknownCodesFail) {
    // None of these codes has a text, so each fails with ERROR_MR_MID_NOT_FOUND rather than
    // ERROR_INVALID_PARAMETER.
    for (const DWORD code : {DWORD{0x12345678}, DWORD{0x8007FFFF}, DWORD{65000}}) {
        SetLastError(0);
        EXPECT_EQ(FromSystem(code), std::nullopt) << std::hex << code;
        EXPECT_EQ(GetLastError(), ERROR_MR_MID_NOT_FOUND) << std::hex << code;
    }
}

// Which languages the system has texts in is the system's own: on our
// machine, English and the user's language.
TEST_F(SystemMessageFormatTest, LanguagesOtherThanEnglishAndTheUsersFail) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    // Makes 0x0407 the user's language, so it joins English among the languages found.
    ASSERT_TRUE(setSetting("user.langid", "0x0407"));
    struct LanguageCase {
        LANGID language;
        bool found;
    };
    // The table expects 0x0000, 0x0400, 0x0800, the two English rows and 0x0407 to find a text,
    // and 0x040C and 0x0411 to miss.
    const LanguageCase languages[] = {
        {0x0000, true}, {0x0400, true}, {0x0800, true}, {0x0409, true},
        {0x0809, true}, {0x0407, true}, {0x040C, false}, {0x0411, false},
    };
    for (const LanguageCase& c : languages) {
        SetLastError(0);
        const auto text = FromSystem(ERROR_FILE_NOT_FOUND, c.language);
        EXPECT_EQ(text.has_value(), c.found) << std::hex << c.language;
        // A missing language fails with ERROR_RESOURCE_LANG_NOT_FOUND, an error apart from the one
        // for an unknown code.
        if (!c.found) {
            EXPECT_EQ(GetLastError(), ERROR_RESOURCE_LANG_NOT_FOUND) << std::hex << c.language;
        }
    }
}

}  // namespace
