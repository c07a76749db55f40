// Finding the blocks of a bzip2 stream by their magics, and each block made
// into a stream of its own.

#include "package/bzip2_blocks.h"

#include <gtest/gtest.h>

#include <array>
#include <bitset>
#include <cstring>

#include "package/block_windows.h"
#include "package/bzip2_block_stream.h"
#include "package/compressed_bytes.h"
#include "tests/package/bzip2_test_streams.h"

namespace {

using namespace bzip2_testing;

std::vector<Magic> MagicsOf(const package::Bzip2Layout& layout) {
    std::vector<Magic> magics;
    for (const package::Bzip2Block& block : layout.blocks) magics.push_back({block.startBit, false});
    magics.push_back({layout.endMagicBit, true});
    return magics;
}

TEST(ScanBzip2Blocks, FindsTheBlocksOfARealStream) {
    const Bytes data = Words(450000, 1);
    const Bytes stream = Bzip2(data, 1);
    const auto layout = package::ScanBzip2Blocks(stream);
    ASSERT_TRUE(layout);
    EXPECT_EQ(layout->level, '1');
    // 100 kB blocks of 450 kB.
    ASSERT_EQ(layout->blocks.size(), 5u);
    EXPECT_EQ(layout->blocks.front().startBit, 32u);
    for (std::size_t i = 0; i + 1 < layout->blocks.size(); ++i) {
        EXPECT_EQ(layout->blocks[i].endBit, layout->blocks[i + 1].startBit);
    }
    EXPECT_EQ(layout->blocks.back().endBit, layout->endMagicBit);
    EXPECT_EQ(layout->endByte, stream.size());
    EXPECT_EQ(MagicsOf(*layout), MagicsBitByBit(stream));

    std::uint32_t combined = 0;
    for (const auto& block : layout->blocks) combined = ((combined << 1) | (combined >> 31)) ^ block.crc;
    EXPECT_EQ(combined, layout->combinedCrc);
}

// The blocks, each decoded as a stream of its own, give back the data: the
// offsets are those of the real blocks and the re-wrapping keeps every bit.
TEST(WrapBlockAsStream, EachBlockDecodesToItsPartOfTheData) {
    const Bytes data = Words(330000, 2);
    const Bytes stream = Bzip2(data, 1);
    const auto layout = package::ScanBzip2Blocks(stream);
    ASSERT_TRUE(layout);
    ASSERT_GE(layout->blocks.size(), 4u);
    Bytes decoded;
    Bytes piece;
    for (const auto& block : layout->blocks) {
        package::WrapBlockAsStream(stream, layout->level, block, piece);
        EXPECT_EQ(std::to_integer<char>(piece[3]), '1');
        const auto part = Bunzip2(piece, data.size());
        ASSERT_TRUE(part) << "block at bit " << block.startBit;
        decoded.insert(decoded.end(), part->begin(), part->end());
    }
    EXPECT_EQ(decoded, data);
}

TEST(BlockDecoder, RefusesAPieceThatIsCutOrChangedOrTooLargeForTheLevel) {
    const Bytes stream = Bzip2(Words(250000, 3), 2);
    const auto layout = package::ScanBzip2Blocks(stream);
    ASSERT_TRUE(layout);
    ASSERT_GE(layout->blocks.size(), 2u);
    const package::Bzip2Block block = layout->blocks[0];
    package::BlockDecoder decoder;
    EXPECT_TRUE(decoder.Decodes(stream, '2', block));
    // A 200 kB block under a 100 kB level.
    EXPECT_FALSE(decoder.Decodes(stream, '1', block));
    package::Bzip2Block cut = block;
    cut.endBit -= 9;
    EXPECT_FALSE(decoder.Decodes(stream, '2', cut));
    package::Bzip2Block longer = layout->blocks[0];
    longer.endBit += 3;
    EXPECT_FALSE(decoder.Decodes(stream, '2', longer));
    package::Bzip2Block wrongCrc = block;
    wrongCrc.crc ^= 1u;
    EXPECT_FALSE(decoder.Decodes(stream, '2', wrongCrc));
    Bytes changed = stream;
    FlipBit(changed, (block.startBit + block.endBit) / 2);
    EXPECT_FALSE(decoder.Decodes(changed, '2', block));
    // The decoder is reusable after failures.
    EXPECT_TRUE(decoder.Decodes(stream, '2', layout->blocks[1]));
}

// Magics planted at every bit alignment, next to each other, at the start
// and at the very end of the bytes: the fast search finds exactly what a
// search at every bit position finds.
TEST(ScanBzip2Blocks, FindsMagicsAtEveryBitAlignmentLikeABitByBitSearch) {
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        Bytes bytes = Words(400 + seed * 7, seed);
        const std::array<char, 4> header = {'B', 'Z', 'h', '9'};
        std::memcpy(bytes.data(), header.data(), 4);
        std::uint32_t state = seed;
        auto plant = [&bytes](std::uint64_t bit, std::uint64_t value, unsigned count) {
            for (unsigned i = 0; i < count; ++i) {
                const bool one = ((value >> (count - 1 - i)) & 1u) != 0;
                const bool now = package::ReadBits(bytes, bit + i, 1) == 1u;
                if (one != now) FlipBit(bytes, bit + i);
            }
        };
        const std::uint64_t totalBits = 8 * bytes.size();
        std::uint64_t bit = 32 + seed % 8;
        plant(bit, package::kBlockMagic, 48);
        for (int n = 0; n < 6; ++n) {
            state = state * 1664525u + 1013904223u;
            bit += 48 + (state >> 20) % 300;
            if (bit + 48 > totalBits - 130) break;
            plant(bit, package::kBlockMagic, 48);
        }
        // End-of-stream magic close to the end: 80 bits and a few to spare.
        const std::uint64_t end = totalBits - 80 - seed % 8;
        plant(end, package::kEndOfStreamMagic, 48);
        const auto expected = MagicsBitByBit(bytes);
        const auto layout = package::ScanBzip2Blocks(bytes);
        ASSERT_TRUE(layout) << seed;
        EXPECT_EQ(MagicsOf(*layout), expected) << seed;
        EXPECT_EQ(layout->endMagicBit, end) << seed;
        EXPECT_EQ(layout->endByte, bytes.size()) << seed;
        EXPECT_EQ(layout->combinedCrc, package::ReadBits(bytes, end + 48, 32)) << seed;
    }
}

TEST(ScanBzip2Blocks, GivesNothingWithoutHeaderOrCompleteTrailer) {
    const Bytes stream = Bzip2(Words(150000, 4), 1);
    ASSERT_TRUE(package::ScanBzip2Blocks(stream));
    struct Case {
        const char* name;
        Bytes bytes;
    };
    auto with = [&stream](std::size_t at, char c) {
        Bytes bytes = stream;
        bytes[at] = static_cast<std::byte>(c);
        return bytes;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"header only", Bytes(stream.begin(), stream.begin() + 4)},
        {"level 0", with(3, '0')},
        {"level beyond 9", with(3, ':')},
        {"not BZh", with(2, 'H')},
        {"combined CRC cut", Bytes(stream.begin(), stream.end() - 2)},
        {"no end-of-stream magic", Bytes(stream.begin(), stream.end() - 12)},
    };
    for (const Case& c : cases) EXPECT_FALSE(package::ScanBzip2Blocks(c.bytes)) << c.name;
}

TEST(ReadBits, ReadsAcrossBytesAndRefusesToRunPastTheEnd) {
    const Bytes bytes = {std::byte{0xA5}, std::byte{0x0F}, std::byte{0xF0}};
    EXPECT_EQ(package::ReadBits(bytes, 0, 8), 0xA5u);
    EXPECT_EQ(package::ReadBits(bytes, 4, 8), 0x50u);
    EXPECT_EQ(package::ReadBits(bytes, 3, 17), 0x050FFu);
    EXPECT_EQ(package::ReadBits(bytes, 12, 12), 0xFF0u);
    EXPECT_EQ(package::ReadBits(bytes, 24, 0), 0u);
    EXPECT_FALSE(package::ReadBits(bytes, 17, 8));
    EXPECT_FALSE(package::ReadBits(bytes, 25, 0));
}

}  // namespace

namespace {

// Each block the windows hand out made into a stream of its own, which says
// what bits it holds wherever its batch starts, and the end they report.
struct Handed {
    std::vector<Bytes> blocks;
    std::size_t batches = 0;
    bool whole = false;
    std::uint64_t endByte = 0;
};

Handed HandedOut(const Bytes& stream, std::size_t window) {
    std::istringstream file = FileLike(stream);
    const auto source = package::StreamBytes::Open(file, window);
    Handed handed;
    if (!source) return handed;
    package::BlockWindows windows(*source);
    while (const auto batch = windows.Next()) {
        ++handed.batches;
        for (const package::Bzip2Block& block : batch->layout.blocks) {
            package::WrapBlockAsStream(batch->bytes, batch->layout.level, block, handed.blocks.emplace_back());
        }
    }
    handed.whole = windows.WholeStream();
    handed.endByte = handed.whole ? windows.endByte() : 0;
    return handed;
}

std::vector<Bytes> WrappedBlocks(const Bytes& stream) {
    std::vector<Bytes> blocks;
    const auto layout = package::ScanBzip2Blocks(stream);
    if (!layout) return blocks;
    for (const package::Bzip2Block& block : layout->blocks) {
        package::WrapBlockAsStream(stream, layout->level, block, blocks.emplace_back());
    }
    return blocks;
}

// Windows of any size that holds a block hand out the blocks the scan of
// the whole stream finds, each once and in order, in several batches when
// the window is smaller than the stream.
TEST(BlockWindows, HandOutEveryBlockOnceInOrderWhateverTheWindow) {
    const Bytes stream = Bzip2(Words(450000, 21), 1);
    const std::vector<Bytes> expected = WrappedBlocks(stream);
    ASSERT_EQ(expected.size(), 5u);
    const std::size_t fits = WindowCuttingBlocks(stream);
    for (const std::size_t window : {fits, fits + 1, fits + 5, 3 * fits, stream.size() - 1, stream.size(),
                                     stream.size() + 100}) {
        const Handed handed = HandedOut(stream, window);
        EXPECT_TRUE(handed.blocks == expected) << window;
        EXPECT_TRUE(handed.whole) << window;
        EXPECT_EQ(handed.endByte, stream.size()) << window;
        if (window < stream.size()) {
            EXPECT_GT(handed.batches, 1u) << window;
        }
    }
}

// What the windows refuse, with the batches stopping before the blocks the
// refusal concerns: the caller then decodes sequentially.
TEST(BlockWindows, StopWhereTheStreamIsNotOneWholeStreamOfBlocks) {
    const Bytes stream = Bzip2(Words(450000, 22), 1);
    const std::size_t fits = WindowCuttingBlocks(stream);
    const auto layout = package::ScanBzip2Blocks(stream);
    ASSERT_TRUE(layout);
    Bytes changedCombined = stream;
    FlipBit(changedCombined, layout->endMagicBit + 48 + 1);
    const Bytes oneBlock = Bzip2(Words(20000, 23), 1);
    struct Refused {
        const char* name;
        Bytes bytes;
        std::size_t window;
    };
    for (const Refused& r : {Refused{"cut", Bytes(stream.begin(), stream.end() - 20), fits},
                             Refused{"combined crc", changedCombined, fits},
                             Refused{"bytes after", Joined(stream, Bytes{std::byte{0}}), fits},
                             Refused{"two streams", Joined(stream, oneBlock), fits},
                             Refused{"one block", oneBlock, oneBlock.size()},
                             Refused{"window smaller than a block", stream, fits / 4},
                             Refused{"not bzip2", Words(5000, 24), 4096}}) {
        const Handed handed = HandedOut(r.bytes, r.window);
        EXPECT_FALSE(handed.whole) << r.name;
        // The trailer is checked before the last batch goes out.
        EXPECT_LT(handed.blocks.size(), layout->blocks.size()) << r.name;
    }
}

}  // namespace
