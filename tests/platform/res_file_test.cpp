/*
 * Tests the reader of compiled resource files (the format windres produces) and the writer in the
 * resstamp tool against each other. A fixed sample from windres checks that parsing yields the
 * expected entries, the writer's output is read back field by field, and every truncation and
 * several targeted corruptions of valid files check that parsing keeps only the whole entries
 * before the damage. The parse result's complete flag is true only when the input ends cleanly at
 * an entry boundary.
 */
#include <gtest/gtest.h>

#include <set>
#include <string_view>
#include <vector>

#include "platform/res_file.h"
#include "platform/text.h"
#include "tests/support/bytes.h"
#include "tests/support/windres_sample.h"
#include "tools/resstamp/lib/res_writer.h"

namespace {

using testing_support::BytesOf;

using platform::ResourceName;

using testing_support::BytesFromHex;

// Built once at static initialisation and shared read-only by every test below, so the truncation
// test can compare cuts against the same bytes the first test parses.
const std::vector<std::byte> kWindresRes = testing_support::WindresSampleRes();

TEST(ResFile, ReadsWhatWindresWrites) {
    const auto file = platform::ParseResFile(kWindresRes);
    EXPECT_TRUE(file.complete);
    // ASSERT rather than EXPECT because the checks below index entries 0 to 3 directly.
    ASSERT_EQ(file.entries.size(), 4u);

    EXPECT_EQ(file.entries[0].type, ResourceName(std::wstring_view(L"CUSTOM")));
    EXPECT_EQ(file.entries[0].name, ResourceName(5));
    EXPECT_EQ(file.entries[0].data.size(), 2u);

    EXPECT_EQ(file.entries[1].type, ResourceName(platform::RT_STRING));
    EXPECT_EQ(file.entries[1].name, ResourceName(1));
    EXPECT_EQ(file.entries[1].language, 0x0407);
    EXPECT_EQ(file.entries[1].data.size(), 40u);
    EXPECT_EQ(file.entries[2].name, ResourceName(2));

    EXPECT_EQ(file.entries[3].type, ResourceName(platform::RT_RCDATA));
    EXPECT_EQ(file.entries[3].name, ResourceName(std::wstring_view(L"MYDATA")));
    EXPECT_EQ(file.entries[3].data[4], std::byte{3});
    EXPECT_TRUE(platform::LooksLikeResFile(kWindresRes));
}

TEST(ResFile, WriterOutputRoundTrips) {
    // Odd data sizes and text names of both parities exercise every padding.
    const std::vector<resbuilder::ResEntry> entries = {
        {platform::RT_RCDATA, 1, 0x0409, BytesOf("abc")},
        {ResourceName(std::wstring_view(L"T")), ResourceName(std::wstring_view(L"NAME")), 0, BytesOf("")},
        {260, ResourceName(std::wstring_view(L"PACKAGE2")), 0x040c, BytesOf("12345")},
    };
    const auto res = resbuilder::WriteRes(entries);
    // The writer pads every entry to a 4-byte boundary, so the total is a multiple of four even
    // with the odd-sized data and names above.
    EXPECT_EQ(res.size() % 4, 0u);
    EXPECT_TRUE(platform::LooksLikeResFile(res));

    const auto read = resbuilder::ReadRes(res);
    ASSERT_EQ(read.size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(read[i].type, entries[i].type) << i;
        EXPECT_EQ(read[i].name, entries[i].name) << i;
        EXPECT_EQ(read[i].language, entries[i].language) << i;
        EXPECT_EQ(read[i].data, entries[i].data) << i;
    }
}

// Every cut of a valid file gives a prefix of its entries, each one whole,
// and never reads past the cut (the cut is a copy of exactly that size).
TEST(ResFile, TruncatedInputKeepsOnlyWholeEntries) {
    const auto full = platform::ParseResFile(kWindresRes);
    for (std::size_t cut = 0; cut < kWindresRes.size(); ++cut) {
        // Copying exactly cut bytes makes any read beyond the cut a read outside this vector's
        // buffer, which the check on the data span below then catches.
        const std::vector<std::byte> part(kWindresRes.begin(), kWindresRes.begin() + static_cast<long>(cut));
        const auto file = platform::ParseResFile(part);
        ASSERT_LE(file.entries.size(), full.entries.size()) << cut;
        for (std::size_t i = 0; i < file.entries.size(); ++i) {
            EXPECT_EQ(file.entries[i].name, full.entries[i].name) << cut;
            EXPECT_EQ(file.entries[i].data.size(), full.entries[i].data.size()) << cut;
            // Each entry's data must be a view that ends inside the cut copy, not inside the full
            // sample.
            EXPECT_LE(file.entries[i].data.data() + file.entries[i].data.size(), part.data() + part.size()) << cut;
        }
        // Whole only at the end of an entry, where its padding may be cut.
        const std::set<std::size_t> entryEnds = {0, 32, 78, 79, 80, 152, 218, 219, 220, 270, 271};
        // 0 is the empty input and 32 follows the leading entry; triples such as 78, 79, 80 are
        // one entry's end with zero, one or two padding bytes cut.
        EXPECT_EQ(file.complete, entryEnds.count(cut) == 1) << cut;
    }
}

// Describes one corruption: what becomes the test name, and bytes are written over the second
// entry starting at offset.
struct Corruption {
    const char* what;
    std::size_t offset;  // into the second entry
    std::vector<std::byte> bytes;
};

class ResFileCorruption : public ::testing::TestWithParam<Corruption> {};

TEST_P(ResFileCorruption, KeepsTheEntriesBefore) {
    const std::vector<resbuilder::ResEntry> entries = {
        {platform::RT_RCDATA, 1, 0, BytesOf("first")},
        {ResourceName(std::wstring_view(L"AB")), ResourceName(std::wstring_view(L"CD")), 0, BytesOf("second")},
    };
    auto res = resbuilder::WriteRes(entries);
    // The second entry starts after the 32-byte leading entry and the first.
    const std::size_t second = 32 + 32 + 8;
    const auto& corruption = GetParam();
    // Overwrites in place, so the file's length is unchanged and only the second entry's fields
    // are damaged.
    std::copy(corruption.bytes.begin(), corruption.bytes.end(), res.begin() + static_cast<long>(second + corruption.offset));

    const auto file = platform::ParseResFile(res);
    EXPECT_FALSE(file.complete);
    // Whatever the damage, the first entry survives whole with its 5 data bytes and parsing stops
    // at the second.
    ASSERT_EQ(file.entries.size(), 1u);
    EXPECT_EQ(file.entries[0].data.size(), 5u);
}

INSTANTIATE_TEST_SUITE_P(
    Malformed, ResFileCorruption,
    ::testing::Values(
        Corruption{"data size beyond the end", 0, BytesFromHex("ffffff7f")},
        Corruption{"header size beyond the end", 4, BytesFromHex("00010000")},
        Corruption{"header size below the minimum", 4, BytesFromHex("0c000000")},
        Corruption{"header size of the maximum", 4, BytesFromHex("ffffffff")},
        // The header is 8 + "AB" 6 + "CD" 6 + 16 = 36 bytes.
        Corruption{"text name without terminator", 8, BytesFromHex("41004100410041004100410041004100410041004100410041004100")},
        Corruption{"names leave no room for the rest", 4, BytesFromHex("1c000000")}),
    [](const auto& testCase) {
        // Parameter names must be identifiers, so the description's spaces become underscores.
        std::string name = testCase.param.what;
        for (char& c : name) {
            if (c == ' ') c = '_';
        }
        return name;
    });

TEST(ResFile, EmptyAndForeignInput) {
    // Empty input yields no entries.
    EXPECT_TRUE(platform::ParseResFile({}).entries.empty());
    EXPECT_FALSE(platform::LooksLikeResFile(BytesOf("MZ\x90")));
    // Text that is not a resource file yields no entries and is not reported as complete.
    const auto program = platform::ParseResFile(BytesOf("#!/bin/sh\nexit 0\n"));
    EXPECT_FALSE(program.complete);
    EXPECT_TRUE(program.entries.empty());
}

}  // namespace
