#include <gtest/gtest.h>

#include <cstring>
#include <string_view>
#include <vector>

#include "platform/resources.h"
#include "platform/text.h"
#include "tools/resstamp/lib/version_builder.h"

namespace {

using platform::UINT;

std::vector<std::byte> Hex(std::string_view text) {
    std::vector<std::byte> bytes;
    auto digit = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
        bytes.push_back(static_cast<std::byte>(digit(text[i]) * 16 + digit(text[i + 1])));
    }
    return bytes;
}

// What windres makes of a VERSIONINFO with file version 2.4.1.1, product
// version 2.4.0.0, flags 0xa, a "040004b0" table with ProductName "Install"
// and Empty "", and the translations 0400/1200 and 0409/1252.
const std::vector<std::byte> kWindresBlock = Hex(
    "280134000000560053005f00560045005200530049004f004e005f0049004e00"
    "46004f0000000000bd04effe0000010004000200010001000400020000000000"
    "3f0000000a000000040004000100000000000000000000000000000082000000"
    "010053007400720069006e006700460069006c00650049006e0066006f000000"
    "5e00000001003000340030003000300034006200300000003000080001005000"
    "72006f0064007500630074004e0061006d0065000000000049006e0073007400"
    "61006c006c00000016000100010045006d007000740079000000000000000000"
    "480000000100560061007200460069006c00650049006e0066006f0000000000"
    "2800080000005400720061006e0073006c006100740069006f006e0000000000"
    "0004b0040904e404");

std::optional<platform::VS_FIXEDFILEINFO> Fixed(std::span<const std::byte> block) {
    std::span<const std::byte> value;
    UINT length = 0;
    if (!platform::VerQueryValueW(block, L"\\", &value, &length)) return std::nullopt;
    EXPECT_EQ(value.size(), sizeof(platform::VS_FIXEDFILEINFO));
    platform::VS_FIXEDFILEINFO fixed{};
    std::memcpy(&fixed, value.data(), sizeof fixed);
    return fixed;
}

// The text of a string node, without its terminator; nullopt when absent.
std::optional<std::wstring> Text(std::span<const std::byte> block, std::wstring_view path, UINT* lengthOut = nullptr) {
    std::span<const std::byte> value;
    UINT length = 0;
    if (!platform::VerQueryValueW(block, path, &value, &length)) return std::nullopt;
    EXPECT_EQ(value.size(), std::size_t{length} * 2);
    if (lengthOut != nullptr) *lengthOut = length;
    std::wstring text = platform::Utf16LeBytesToWide(value);
    if (!text.empty() && text.back() == L'\0') text.pop_back();
    return text;
}

std::vector<std::pair<int, int>> Translations(std::span<const std::byte> block) {
    std::span<const std::byte> value;
    UINT length = 0;
    std::vector<std::pair<int, int>> pairs;
    if (!platform::VerQueryValueW(block, L"\\VarFileInfo\\Translation", &value, &length)) return pairs;
    EXPECT_EQ(length, value.size());
    for (std::size_t i = 0; i + 4 <= value.size(); i += 4) {
        auto word = [&](std::size_t at) {
            return std::to_integer<int>(value[at]) | (std::to_integer<int>(value[at + 1]) << 8);
        };
        pairs.emplace_back(word(i), word(i + 2));
    }
    return pairs;
}

TEST(VersionBlock, ReadsWhatWindresWrites) {
    const auto fixed = Fixed(kWindresBlock);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00020004u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00010001u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileFlags, 0xAu);

    UINT length = 0;
    EXPECT_EQ(Text(kWindresBlock, L"\\StringFileInfo\\040004b0\\ProductName", &length), L"Install");
    EXPECT_EQ(length, 8u);  // characters with the terminator
    EXPECT_EQ(Text(kWindresBlock, L"\\StringFileInfo\\040004b0\\Empty", &length), L"");
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(Translations(kWindresBlock), (std::vector<std::pair<int, int>>{{0x0400, 1200}, {0x0409, 1252}}));
}

TEST(VersionBlock, KeysCompareWithoutCase) {
    EXPECT_EQ(Text(kWindresBlock, L"\\stringfileinfo\\040004B0\\PRODUCTNAME"), L"Install");
    // Repeated separators count as one, as the system reads them.
    EXPECT_EQ(Text(kWindresBlock, L"\\StringFileInfo\\\\040004b0\\ProductName"), L"Install");
}

TEST(VersionBlock, MissingNamesAreNotFound) {
    for (const wchar_t* path : {L"\\StringFileInfo\\040904b0\\ProductName", L"\\StringFileInfo\\040004b0\\Product",
                                L"\\StringFileInfo\\040004b0\\ProductName\\Deeper", L"\\VarFileInfo\\Translations",
                                L"\\Nothing"}) {
        std::span<const std::byte> value;
        UINT length = 0;
        EXPECT_FALSE(platform::VerQueryValueW(kWindresBlock, path, &value, &length)) << platform::WideToUtf8(path);
    }
}

TEST(VersionBlock, BuilderOutputAnswersTheInstallersQueries) {
    resbuilder::VersionDescription described;
    described.fileVersion = 0x0007000A00100001;
    described.productVersion = 0x0007000A00000000;
    described.flags = platform::VS_FF_PRERELEASE | platform::VS_FF_PRIVATEBUILD;
    described.stringTables = {{L"040004b0", {{L"ProductName", L"Carpentix"}, {L"ProductVersion", L"7.11 b\u00eata"}}},
                         {L"040c04b0", {{L"ProductName", L"Carpentix FR"}}}};
    described.translations = {{0x0400, 1200}, {0x040c, 1200}};
    const auto block = resbuilder::BuildVersionResource(described);

    const auto fixed = Fixed(block);
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->dwFileVersionMS, 0x0007000Au);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00100001u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x0007000Au);
    EXPECT_EQ(fixed->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(fixed->dwFileFlags, 0xAu);
    EXPECT_EQ(Translations(block), (std::vector<std::pair<int, int>>{{0x0400, 1200}, {0x040c, 1200}}));
    EXPECT_EQ(Text(block, L"\\StringFileInfo\\040004b0\\ProductVersion"), L"7.11 b\u00eata");
    EXPECT_EQ(Text(block, L"\\StringFileInfo\\040c04b0\\ProductName"), L"Carpentix FR");
}

TEST(VersionBlock, BlockWithoutFixedPartOrTranslations) {
    resbuilder::VersionDescription described;
    described.withFixedPart = false;
    described.stringTables = {{L"040904e4", {{L"ProductName", L"Other"}}}};
    const auto block = resbuilder::BuildVersionResource(described);
    EXPECT_FALSE(Fixed(block));
    EXPECT_TRUE(Translations(block).empty());
    EXPECT_EQ(Text(block, L"\\StringFileInfo\\040904e4\\ProductName"), L"Other");
}

// Every cut of the block is queried whole: a query succeeds only when the
// node and its value lie inside the cut.
TEST(VersionBlock, TruncatedBlocksNeverReadPastTheirEnd) {
    for (std::size_t cut = 0; cut < kWindresBlock.size(); ++cut) {
        const std::vector<std::byte> part(kWindresBlock.begin(), kWindresBlock.begin() + static_cast<long>(cut));
        for (const wchar_t* path : {L"\\", L"\\VarFileInfo\\Translation", L"\\StringFileInfo\\040004b0\\ProductName"}) {
            std::span<const std::byte> value;
            UINT length = 0;
            // The root's length says 296 bytes: no cut holds it.
            EXPECT_FALSE(platform::VerQueryValueW(part, path, &value, &length)) << cut;
        }
    }
}

TEST(VersionBlock, BufferLargerThanTheBlock) {
    // GetFileVersionInfoW callers pass buffers of their own size.
    auto buffer = kWindresBlock;
    buffer.resize(buffer.size() + 100, std::byte{0xEE});
    EXPECT_EQ(Text(buffer, L"\\StringFileInfo\\040004b0\\ProductName"), L"Install");
    EXPECT_EQ(Translations(buffer).size(), 2u);
}

struct Corruption {
    const char* what;
    std::size_t offset;
    std::vector<std::byte> bytes;
};

class VersionBlockCorruption : public ::testing::TestWithParam<Corruption> {};

TEST_P(VersionBlockCorruption, QueryFailsCleanly) {
    auto block = kWindresBlock;
    const auto& corruption = GetParam();
    std::copy(corruption.bytes.begin(), corruption.bytes.end(), block.begin() + static_cast<long>(corruption.offset));
    EXPECT_FALSE(Text(block, L"\\StringFileInfo\\040004b0\\ProductName"));
}

// Offsets in the windres block: StringFileInfo at 92, its table at 128,
// ProductName at 152.
INSTANTIATE_TEST_SUITE_P(
    Malformed, VersionBlockCorruption,
    ::testing::Values(Corruption{"string table longer than its parent", 128, Hex("ff00")},
                      Corruption{"string node of length zero", 152, Hex("0000")},
                      Corruption{"string node shorter than its header", 152, Hex("0400")},
                      Corruption{"value longer than the node", 154, Hex("4000")},
                      Corruption{"key without terminator", 152, Hex("0a00")}),
    [](const auto& testCase) {
        std::string name = testCase.param.what;
        for (char& c : name) {
            if (c == ' ') c = '_';
        }
        return name;
    });

TEST(VersionBlock, ParsesPackedVersions) {
    EXPECT_EQ(resbuilder::ParseVersion("7.10.16.1"), 0x0007000A00100001u);
    EXPECT_EQ(resbuilder::ParseVersion("65535.0.0.0"), 0xFFFF000000000000u);
    for (const char* bad : {"", "7.10.16", "7.10.16.1.0", "7.10.16.65536", "7.10.-1.1", "7..16.1", "7.10.16.1 "}) {
        EXPECT_FALSE(resbuilder::ParseVersion(bad)) << bad;
    }
}

}  // namespace
