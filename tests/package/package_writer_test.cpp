// The package writer: the checksum, the byte layout of header and directory
// written out by hand, and the bzip2 stream it makes.

#include <bzlib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/bytes.h"
#include "tools/pkgtool/lib/package_header.h"
#include "tools/pkgtool/lib/package_writer.h"

namespace {

using testing_support::BytesOf;

// Little-endian fields and UTF-16LE text, to spell expected layouts out.
class Expected {
public:
    Expected& U32(std::uint32_t v) { return Int(v, 4); }
    Expected& U64(std::uint64_t v) { return Int(v, 8); }
    // Each UTF-16 code unit becomes two little-endian bytes, so a surrogate pair adds four bytes.
    Expected& Units(std::u16string_view text) {
        for (const char16_t unit : text) Int(unit, 2);
        return *this;
    }
    // One byte per char with no length prefix, for the file data that follows the header.
    Expected& Raw(std::string_view text) {
        for (const char c : text) bytes.push_back(static_cast<std::byte>(c));
        return *this;
    }
    std::vector<std::byte> bytes;

private:
    // Writes the low `width` bytes of v, least significant first: U32(0x352441C2) appends C2 41 24
    // 35.
    Expected& Int(std::uint64_t v, int width) {
        for (int i = 0; i < width; ++i) bytes.push_back(static_cast<std::byte>((v >> (8 * i)) & 0xFF));
        return *this;
    }
};

// Checks fixed CRC-32 values, including 0 for no bytes, and that a running CRC can be carried
// across calls.
TEST(PackageWriterTest, Crc32KnownValuesAndChaining) {
    struct Case {
        std::string_view text;
        std::uint32_t crc;
    };
    const Case cases[] = {
        {"", 0x00000000u},
        {"a", 0xE8B7BE43u},
        {"123456789", 0xCBF43926u},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339u},
    };
    for (const Case& c : cases) EXPECT_EQ(pkgwriter::Crc32(BytesOf(c.text)), c.crc) << c.text;

    const auto head = BytesOf("12345");
    const auto tail = BytesOf("6789");
    // The second argument seeds the CRC with the value over "12345", so continuing over "6789"
    // gives the value over the whole "123456789".
    EXPECT_EQ(pkgwriter::Crc32(tail, pkgwriter::Crc32(head)), 0xCBF43926u);
}

TEST(PackageWriterTest, StreamLayoutByteForByte) {
    std::vector<pkgwriter::EntryData> entries(2);
    entries[0] = {L"x\\f.bin", L"<InstallPath>", 2, BytesOf("abc")};
    // A character outside the BMP counts as two UTF-16 units.
    entries[1] = {L"\U0001F600", L"", 7, {}};

    // The 12 covers the 8-byte data offset and the 4-byte entry count. The first entry takes 4 +
    // 7×2 + 4 + 13×2 + 16 (kind 4, size 8, crc 4). The second takes 4 + 2×2 + 4 + 0 + 16. That
    // makes 12 + 64 + 28 = 104.
    const std::uint64_t dataOffset = 12 + (4 + 14 + 4 + 26 + 16) + (4 + 4 + 4 + 0 + 16);
    Expected expected;
    expected.U64(dataOffset).U32(2);
    // Lengths count UTF-16 units, not bytes. The last field is the CRC of "abc".
    expected.U32(7).Units(u"x\\f.bin").U32(13).Units(u"<InstallPath>").U32(2).U64(3).U32(0x352441C2u);
    // An entry with no data has size 0 and CRC 0, the Crc32 of no bytes.
    expected.U32(2).Units(u"\U0001F600").U32(0).U32(7).U64(0).U32(0);
    EXPECT_EQ(pkgwriter::BuildHeader(entries), expected.bytes);
    // The stream is the header followed by each entry's data in order, and only the first entry
    // has any.
    expected.Raw("abc");
    EXPECT_EQ(pkgwriter::BuildStream(entries), expected.bytes);

    Expected empty;
    // With no entries, the data starts right after the 12-byte offset and count.
    empty.U64(12).U32(0);
    EXPECT_EQ(pkgwriter::BuildStream({}), empty.bytes);
}

TEST(PackageWriterTest, HeaderReadsBackAndMalformedHeadersAreRejected) {
    const std::vector<pkgwriter::EntryData> entries{{L"a\\b.txt", L"<CommonData>\\Q", 3, BytesOf("hello")}};
    const std::vector<std::byte> header = pkgwriter::BuildHeader(entries);
    const auto parsed = pkgwriter::ParseHeader(header);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->dataOffset, header.size());
    ASSERT_EQ(parsed->entries.size(), 1u);
    EXPECT_EQ(parsed->entries[0].source, L"a\\b.txt");
    EXPECT_EQ(parsed->entries[0].destination, L"<CommonData>\\Q");
    EXPECT_EQ(parsed->entries[0].kind, 3u);
    EXPECT_EQ(parsed->entries[0].size, 5u);
    EXPECT_EQ(parsed->entries[0].crc32, pkgwriter::Crc32(BytesOf("hello")));

    // Both lambdas take a copy and overwrite the little-endian offset (bytes 0–7) or count (bytes
    // 8–11).
    auto withDataOffset = [](std::vector<std::byte> bytes, std::uint64_t value) {
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    auto withEntryCount = [](std::vector<std::byte> bytes, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[8 + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
        return bytes;
    };
    // The offset matches the longer size, yet the extra byte belongs to no entry, so the header is
    // refused.
    std::vector<std::byte> longer = withDataOffset(header, header.size() + 1);
    longer.push_back(std::byte{0});
    // The last CRC byte is cut and the offset is shrunk to match, so the entry runs out early.
    std::vector<std::byte> shorter(header.begin(), header.end() - 1);
    shorter = withDataOffset(shorter, shorter.size());
    std::vector<std::byte> hugeName = header;
    // Byte 12 is the low byte of the first entry's source length.
    hugeName[12] = std::byte{0xFF};  // sourceLength runs past the end
    // In order: nothing; fewer than the 12 fixed bytes; an offset one short; bytes left over; a
    // truncated entry; a count that reads past the end; a count that leaves an entry unread; an
    // oversized name.
    const std::vector<std::vector<std::byte>> malformed{
        {},
        std::vector<std::byte>(header.begin(), header.begin() + 11),
        withDataOffset(header, header.size() - 1),
        longer,
        shorter,
        withEntryCount(header, 2),
        withEntryCount(header, 0),
        hugeName,
    };
    for (std::size_t i = 0; i < malformed.size(); ++i) {
        std::string error;
        // Every rejection must also fill in the error text.
        EXPECT_FALSE(pkgwriter::ParseHeader(malformed[i], &error)) << "case " << i;
        EXPECT_FALSE(error.empty()) << "case " << i;
    }
}

TEST(PackageWriterTest, CompressMakesOneDeterministicBzip2StreamOfTheBytes) {
    // More than one 900 k block, partly compressible.
    std::vector<std::byte> input(2'000'000);
    // A linear congruential sequence makes every third byte noisy, while the rest cycle 'a' to
    // 'g'.
    std::uint32_t state = 12345;
    for (std::size_t i = 0; i < input.size(); ++i) {
        state = state * 1103515245u + 12345u;
        input[i] = i % 3 == 0 ? static_cast<std::byte>(state >> 24) : static_cast<std::byte>('a' + i % 7);
    }
    const std::vector<std::byte> compressed = pkgwriter::Compress(input);
    ASSERT_GE(compressed.size(), 4u);
    // The "BZh" magic, then level 9 for 900 k blocks.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(compressed.data()), 4), "BZh9");
    // Two runs over the same input must give identical bytes.
    EXPECT_EQ(pkgwriter::Compress(input), compressed);

    // One spare byte, so output larger than the input would fail the call instead of passing.
    std::vector<char> output(input.size() + 1);
    unsigned outputSize = static_cast<unsigned>(output.size());
    std::vector<char> source(reinterpret_cast<const char*>(compressed.data()),
                             reinterpret_cast<const char*>(compressed.data()) + compressed.size());
    ASSERT_EQ(BZ2_bzBuffToBuffDecompress(output.data(), &outputSize, source.data(),
                                         static_cast<unsigned>(source.size()), 0, 0),
              BZ_OK);
    ASSERT_EQ(outputSize, input.size());
    EXPECT_TRUE(std::equal(input.begin(), input.end(), reinterpret_cast<const std::byte*>(output.data())));

    // Even empty input must come out as a valid stream that decodes to zero bytes.
    const std::vector<std::byte> nothing = pkgwriter::Compress({});
    outputSize = static_cast<unsigned>(output.size());
    std::vector<char> nothingSource(reinterpret_cast<const char*>(nothing.data()),
                                    reinterpret_cast<const char*>(nothing.data()) + nothing.size());
    ASSERT_EQ(BZ2_bzBuffToBuffDecompress(output.data(), &outputSize, nothingSource.data(),
                                         static_cast<unsigned>(nothingSource.size()), 0, 0),
              BZ_OK);
    EXPECT_EQ(outputSize, 0u);
}

}  // namespace
