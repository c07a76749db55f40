// Shortening a path to a width: the front is cut character by character, the
// last element always stays, and "..." marks the cut.

#include "ui/path_compaction.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// One pixel a character, so widths read as character counts.
int Narrow(std::wstring_view text) { return static_cast<int>(text.size()); }

// "W" is three times as wide as the other characters.
int WideW(std::wstring_view text) {
    int width = 0;
    for (wchar_t c : text) width += c == L'W' ? 3 : 1;
    return width;
}

TEST(PathCompaction, KeepsTheLastElementAndAsMuchOfTheFrontAsFits) {
    struct Case {
        const char* what;
        std::wstring path;
        int width;
        ui::TextMeasure measure;
        std::wstring expected;
    };
    const std::wstring sample = L"C:\\path1\\path2\\sample.txt";  // 25 characters
    const Case cases[] = {
        {"a path that fits stays", sample, 25, Narrow, sample},
        {"a wide field changes nothing", sample, 400, Narrow, sample},
        {"the front is cut up to a separator", sample, 23, Narrow, L"C:\\path1\\...\\sample.txt"},
        {"the front is cut inside an element", sample, 20, Narrow, L"C:\\pat...\\sample.txt"},
        {"one character of the front", sample, 15, Narrow, L"C...\\sample.txt"},
        {"no front left", sample, 14, Narrow, L"...\\sample.txt"},
        {"never shorter than the ellipsis and the last element", sample, 5, Narrow, L"...\\sample.txt"},
        {"forward slashes separate too", L"C:/path1/path2/sample.txt", 20, Narrow, L"C:/pat.../sample.txt"},
        {"a folder path keeps its last folder and its separator", L"C:\\Program Files\\Quillon\\", 15, Narrow,
         L"C:\\...\\Quillon\\"},
        {"a name alone keeps its front", L"averyveryverylongname.txt", 10, Narrow, L"averyve..."},
        {"a name alone too long for anything is the ellipsis", L"averyveryverylongname.txt", 2, Narrow, L"..."},
        // "C:\W...\x.txt" has 13 characters but is 15 wide.
        {"the measure decides, not the count", L"C:\\WWW\\abc\\x.txt", 13, WideW, L"C:\\...\\x.txt"},
        {"a status text holding a quoted path",
         L"Copying File  \"C:\\Program Files (x86)\\Quillon\\Carpentix 7\\Lang\\de.dat\"...", 40, Narrow,
         L"Copying File  \"C:\\Program ...\\de.dat\"..."},
        {"an empty text stays empty", L"", 0, Narrow, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::wstring compacted = ui::CompactPath(c.path, c.width, c.measure);
        EXPECT_EQ(compacted, c.expected);
    }
}

}  // namespace
