// Text conversions between wide strings, UTF-8 and UTF-16LE bytes.

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

using namespace platform;

TEST(TextTest, Utf8RoundTripsEveryPlane) {
    const std::wstring text = L"Cr\u00e9er \u2013 \u4e2d\u6587 \U0001F600";
    EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
    EXPECT_EQ(WideToUtf8(L"\u00e9"), "\xC3\xA9");
}

TEST(TextTest, InvalidUtf8BecomesReplacementCharacters) {
    struct Case {
        std::string bytes;
        std::wstring expected;
    };
    const Case cases[] = {
        {"a\xC3", L"a\uFFFD"},             // truncated sequence at the end
        {"\xC0\xAF", L"\uFFFD\uFFFD"},     // overlong form
        {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // encoded surrogate
        {"\xFF" "b", L"\uFFFD" "b"},
    };
    for (const auto& c : cases) EXPECT_EQ(Utf8ToWide(c.bytes), c.expected);
}

TEST(TextTest, Utf16BytesUseSurrogatePairsAndTerminator) {
    const auto bytes = WideToUtf16LeBytes(L"A\U0001F600", true);
    ASSERT_EQ(bytes.size(), 8u);
    EXPECT_EQ(bytes[2], std::byte{0x3D});
    EXPECT_EQ(bytes[3], std::byte{0xD8});
    EXPECT_EQ(Utf16LeBytesToWide(bytes), std::wstring(L"A\U0001F600") + L'\0');
}

TEST(TextTest, OddByteAndUnpairedSurrogateSurvive) {
    const std::byte odd[] = {std::byte{0x41}, std::byte{0}, std::byte{0x42}};
    EXPECT_EQ(Utf16LeBytesToWide(odd), L"A");
    const std::byte lone[] = {std::byte{0x00}, std::byte{0xD8}};
    EXPECT_EQ(Utf16LeBytesToWide(lone), std::wstring(1, static_cast<wchar_t>(0xD800)));
}

TEST(TextTest, CaseInsensitiveComparisonCoversNonAscii) {
    EXPECT_TRUE(EqualsIgnoreCase(L"program files", L"PROGRAM FILES"));
    EXPECT_TRUE(EqualsIgnoreCase(L"\u00e9t\u00e9", L"\u00c9T\u00c9"));
    EXPECT_FALSE(EqualsIgnoreCase(L"abc", L"abd"));
    EXPECT_FALSE(EqualsIgnoreCase(L"abc", L"abcd"));
}

}  // namespace
