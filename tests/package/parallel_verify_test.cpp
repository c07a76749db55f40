// The block-wise verification on several threads against the sequential
// one: over every kind of intact and damaged stream the public answer is the
// sequential one, and the fast path only ever says "intact" when the
// sequential pass does too.

#include "package/parallel_verify.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/stream.hpp>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>

#include "package/bzip2_blocks.h"
#include "package/compressed_bytes.h"
#include "package/decode_threads.h"
#include "package/package_reader.h"
#include "tests/package/bzip2_test_streams.h"
#include "tests/support/environment.h"

namespace {

using namespace bzip2_testing;

// What OpenPackage gives: a stream over the resource's bytes in memory.
using InstallerStream = boost::iostreams::stream<boost::iostreams::array_source>;

// Sets CARPENTIX_DECODE_THREADS for the test's duration.
class ThreadsVariable {
public:
    explicit ThreadsVariable(const char* value) {
        if (const char* old = std::getenv(kName)) old_ = old;
        testing_support::SetEnvironment(kName, value);
    }
    ~ThreadsVariable() {
        if (old_) {
            testing_support::SetEnvironment(kName, *old_);
        } else {
            testing_support::UnsetEnvironment(kName);
        }
    }

private:
    static constexpr const char* kName = "CARPENTIX_DECODE_THREADS";
    std::optional<std::string> old_;
};

// The reference: the sequential pass.
bool Sequential(const Bytes& bytes) {
    std::istringstream stream = FileLike(bytes);
    return package::VerifyPackage(stream, 1);
}


// The fast path over the bytes read a window at a time from a stream.
std::optional<bool> InWindows(const Bytes& bytes, std::size_t window, unsigned threads) {
    std::istringstream stream = FileLike(bytes);
    const auto source = package::StreamBytes::Open(stream, window);
    EXPECT_TRUE(source);
    return source ? package::VerifyBlocksInParallel(*source, threads) : std::nullopt;
}

InstallerStream InstallerStreamOver(const Bytes& bytes) {
    static const char kNothing = 0;
    const char* begin = bytes.empty() ? &kNothing : reinterpret_cast<const char*>(bytes.data());
    return InstallerStream(begin, begin + bytes.size());
}

// Runs every way of verifying; expects them all to give the sequential
// answer (the fast path: "intact" or no answer). Returns the fast path's
// answer on two threads.
std::optional<bool> ExpectSameAnswer(const Bytes& bytes, const std::string& name) {
    const bool reference = Sequential(bytes);
    const std::optional<bool> fast = package::VerifyBlocksInParallel(bytes, 2);
    for (const unsigned threads : {2u, 3u, 16u}) {
        const std::optional<bool> answer = package::VerifyBlocksInParallel(bytes, threads);
        EXPECT_EQ(answer, fast) << name << ", " << threads << " threads";
        if (answer) {
            EXPECT_TRUE(*answer) << name << ": the fast path never says damaged";
            EXPECT_TRUE(reference) << name << ": the fast path said intact, the sequential pass did not";
        }
    }
    EXPECT_EQ(InWindows(bytes, WindowCuttingBlocks(bytes), 2), fast) << name << " (in windows)";
    const ThreadsVariable threads("2");
    InstallerStream stream = InstallerStreamOver(bytes);
    EXPECT_EQ(package::VerifyPackage(stream), reference) << name << " (installer stream)";
    std::istringstream file = FileLike(bytes);
    EXPECT_EQ(package::VerifyPackage(file), reference) << name << " (stream)";
    return fast;
}

constexpr std::uint64_t kMagicInFirstBlock = 32 + 105;

bool HasMagicAt(const Bytes& stream, std::uint64_t bit, bool endOfStream) {
    for (const Magic& magic : MagicsBitByBit(stream)) {
        if (magic.bit == bit && magic.endOfStream == endOfStream) return true;
    }
    return false;
}

// --- the streams the cases are made from ---

const Bytes& LevelOne() {
    // Five 100 kB blocks; the stream's padding is not empty (checked below).
    static const Bytes stream = Bzip2(Words(450000, 11), 1);
    return stream;
}

const Bytes& LevelNine() {
    // Blocks of 900 kB: too large for a level-1 header.
    static const Bytes stream = Bzip2(Words(1900000, 12), 9);
    return stream;
}

const Bytes& FalseBlockMagic() {
    static const Bytes stream = Bzip2(SpellingMagic(package::kBlockMagic, 250000, 5), 1);
    return stream;
}

const Bytes& FalseEndMagic() {
    static const Bytes stream = Bzip2(SpellingMagic(package::kEndOfStreamMagic, 250000, 6), 1);
    return stream;
}

package::Bzip2Layout LayoutOf(const Bytes& stream) {
    const auto layout = package::ScanBzip2Blocks(stream);
    EXPECT_TRUE(layout);
    return layout.value_or(package::Bzip2Layout{});
}

Bytes Head(const Bytes& bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)); }

Bytes Flipped(Bytes bytes, std::uint64_t bit) {
    FlipBit(bytes, bit);
    return bytes;
}

Bytes WithLevel(Bytes bytes, char level) {
    bytes.at(3) = static_cast<std::byte>(level);
    return bytes;
}

Bytes WithPaddingSet(Bytes bytes) {
    const package::Bzip2Layout layout = LayoutOf(bytes);
    for (std::uint64_t bit = layout.endMagicBit + 80; bit < 8 * bytes.size(); ++bit) FlipBit(bytes, bit);
    return bytes;
}

// What bzip2 writes for no data: the header, then at once the end-of-stream
// magic and a combined CRC of 0.
Bytes EmptyStream() {
    Bytes bytes;
    for (const unsigned b : {0x42u, 0x5Au, 0x68u, 0x39u, 0x17u, 0x72u, 0x45u, 0x38u, 0x50u, 0x90u, 0u, 0u, 0u, 0u}) {
        bytes.push_back(static_cast<std::byte>(b));
    }
    return bytes;
}

struct Case {
    const char* name;
    std::function<Bytes()> bytes;
    bool intact;           // the sequential answer
    bool fastAnswers;      // the fast path answers (true) on its own
};

package::Bzip2Block BlockOf(const Bytes& stream, std::size_t index) {
    const package::Bzip2Layout layout = LayoutOf(stream);
    EXPECT_LT(index, layout.blocks.size());
    return index < layout.blocks.size() ? layout.blocks[index] : package::Bzip2Block{};
}

Bytes BytesOf(const char* text) {
    return Bytes(reinterpret_cast<const std::byte*>(text), reinterpret_cast<const std::byte*>(text) + std::strlen(text));
}

std::vector<Case> Cases() {
    const Bytes& one = LevelOne();
    return {
        {"intact", [&] { return one; }, true, true},
        {"intact_level_9", [] { return LevelNine(); }, true, true},
        {"cut_in_header", [&] { return Head(one, 3); }, false, false},
        {"cut_mid_block", [&] { return Head(one, one.size() / 2); }, false, false},
        {"cut_at_a_block_start", [&] { return Head(one, static_cast<std::size_t>(BlockOf(one, 2).startBit / 8)); }, false, false},
        {"cut_in_trailer", [&] { return Head(one, one.size() - 5); }, false, false},
        {"one_byte_short", [&] { return Head(one, one.size() - 1); }, false, false},
        {"bit_flipped_in_block_data",
         [&] {
             const auto block = BlockOf(one, 2);
             return Flipped(one, (block.startBit + block.endBit) / 2);
         },
         false, false},
        {"bit_flipped_in_last_block_data", [&] { return Flipped(one, BlockOf(one, 4).endBit - 20); }, false, false},
        {"bit_flipped_in_a_block_crc", [&] { return Flipped(one, BlockOf(one, 1).startBit + 48 + 7); }, false, false},
        {"bit_flipped_in_a_block_magic", [&] { return Flipped(one, BlockOf(one, 3).startBit + 30); }, false, false},
        {"bit_flipped_in_combined_crc", [&] { return Flipped(one, LayoutOf(one).endMagicBit + 48 + 3); }, false, false},
        {"bit_flipped_in_end_magic", [&] { return Flipped(one, LayoutOf(one).endMagicBit + 10); }, false, false},
        {"level_lowered_below_the_blocks", [] { return WithLevel(LevelNine(), '1'); }, false, false},
        {"level_raised", [&] { return WithLevel(one, '9'); }, true, true},
        {"level_not_a_digit", [&] { return WithLevel(one, '0'); }, false, false},
        {"padding_bits_set", [&] { return WithPaddingSet(one); }, true, true},
        {"bytes_after_the_stream", [&] { return Joined(one, BytesOf("tail")); }, false, false},
        {"zero_byte_after_the_stream", [&] { return Joined(one, Bytes{std::byte{0}}); }, false, false},
        {"two_streams", [&] { return Joined(one, Bzip2(Words(150000, 13), 1)); }, true, false},
        {"two_streams_then_garbage",
         [&] { return Joined(Joined(one, Bzip2(Words(1000, 14), 1)), BytesOf("x")); },
         false, false},
        {"second_stream_cut", [&] { return Joined(one, Head(Bzip2(Words(150000, 15), 1), 100)); }, false, false},
        {"false_block_magic_in_the_data", [] { return FalseBlockMagic(); }, true, false},
        {"false_end_magic_in_the_data", [] { return FalseEndMagic(); }, true, false},
        {"false_block_magic_and_a_flipped_bit",
         [] { return Flipped(FalseBlockMagic(), 8 * FalseBlockMagic().size() / 2); },
         false, false},
        {"one_block", [] { return Bzip2(Words(50000, 16), 1); }, true, false},
        {"no_block", [] { return EmptyStream(); }, true, false},
        {"not_bzip2", [] { return Words(5000, 17); }, false, false},
        {"nothing", [] { return Bytes{}; }, false, false},
    };
}

class SameAnswerTest : public testing::TestWithParam<std::size_t> {};

TEST_P(SameAnswerTest, ParallelAndSequentialAgree) {
    const Case c = Cases().at(GetParam());
    const Bytes bytes = c.bytes();
    EXPECT_EQ(Sequential(bytes), c.intact) << "the case is not what its name says";
    const std::optional<bool> fast = ExpectSameAnswer(bytes, c.name);
    EXPECT_EQ(fast.has_value(), c.fastAnswers) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Streams, SameAnswerTest, testing::Range<std::size_t>(0, Cases().size()),
                         [](const auto& test) { return std::string(Cases().at(test.param).name); });

TEST(SameAnswer, TheCraftedStreamsReallyCarryFalseMagics) {
    EXPECT_TRUE(HasMagicAt(FalseBlockMagic(), kMagicInFirstBlock, false));
    EXPECT_TRUE(HasMagicAt(FalseEndMagic(), kMagicInFirstBlock, true));
    EXPECT_GE(MagicsBitByBit(FalseBlockMagic()).size(), 4u);
    const package::Bzip2Layout layout = LayoutOf(LevelOne());
    EXPECT_NE(layout.endMagicBit + 80, 8 * LevelOne().size()) << "the padding case needs padding";
    EXPECT_GE(LayoutOf(LevelNine()).blocks.size(), 2u);
}

// Blocks start at any bit: streams are made until their blocks have started
// at all 8 alignments; each is verified intact and with the block at that
// alignment damaged.
TEST(SameAnswer, BlocksAtEveryBitAlignment) {
    std::set<unsigned> seen;
    for (std::uint32_t seed = 100; seed < 160 && seen.size() < 8; ++seed) {
        const Bytes stream = Bzip2(Words(230000, seed), 1);
        const package::Bzip2Layout layout = LayoutOf(stream);
        bool newAlignment = false;
        for (std::size_t i = 1; i < layout.blocks.size(); ++i) {
            const auto& block = layout.blocks[i];
            if (!seen.insert(static_cast<unsigned>(block.startBit % 8)).second) continue;
            newAlignment = true;
            EXPECT_EQ(ExpectSameAnswer(Flipped(stream, block.startBit + 48 + 40), "changed block"), std::nullopt);
            EXPECT_EQ(ExpectSameAnswer(Flipped(stream, block.startBit + 48 + 5), "changed crc"), std::nullopt);
        }
        if (newAlignment) {
            EXPECT_EQ(ExpectSameAnswer(stream, "intact"), std::optional<bool>(true)) << seed;
        }
    }
    EXPECT_EQ(seen.size(), 8u);
}

TEST(VerifyBlocksInParallel, AnswersOnItsOwnForAnIntactStreamGivenThreads) {
    EXPECT_EQ(package::VerifyBlocksInParallel(LevelOne(), 2), std::optional<bool>(true));
    EXPECT_EQ(package::VerifyBlocksInParallel(LevelOne(), 1), std::nullopt);
    EXPECT_EQ(package::VerifyBlocksInParallel(LevelOne(), 0), std::nullopt);
}

// Read a window at a time, a window must hold a whole block and the magic
// after it; one that cannot leaves the answer to the sequential pass.
TEST(VerifyBlocksInParallel, InWindowsThatHoldABlockOrNot) {
    const std::size_t fits = WindowCuttingBlocks(LevelOne());
    ASSERT_LT(fits, LevelOne().size()) << "the window does not cut the stream";
    for (const std::size_t window : {fits, fits + 1, fits + 7, 2 * fits, LevelOne().size(), LevelOne().size() + 1}) {
        EXPECT_EQ(InWindows(LevelOne(), window, 2), std::optional<bool>(true)) << window;
    }
    EXPECT_EQ(InWindows(LevelOne(), 4096, 2), std::nullopt);
}

// A stream is verified from where it stands and left at its end, as the
// sequential pass leaves it, so that the caller's seek back works: the
// installer's stream in memory, and any other stream.
template <typename Stream>
void ExpectVerifiedFromItsPosition(Stream stream) {
    EXPECT_FALSE(package::VerifyPackage(stream));
    stream.clear();
    stream.seekg(4);
    EXPECT_TRUE(package::VerifyPackage(stream));
    EXPECT_EQ(stream.rdbuf()->sgetc(), std::istream::traits_type::eof());
    stream.clear();
    EXPECT_TRUE(stream.seekg(0).good());
    EXPECT_EQ(stream.get(), 's');
}

TEST(VerifyPackage, StreamsAreVerifiedFromTheirPositionAndLeftAtTheEnd) {
    const ThreadsVariable threads("2");
    const Bytes bytes = Joined(BytesOf("skip"), LevelOne());
    ExpectVerifiedFromItsPosition(InstallerStreamOver(bytes));
    ExpectVerifiedFromItsPosition(FileLike(bytes));
}

TEST(DecodeThreads, TakesAPositiveNumberFromTheEnvironment) {
    struct Text {
        const char* text;
        std::optional<unsigned> count;
    };
    for (const Text& t : {Text{"1", 1u}, Text{"16", 16u}, Text{"0", std::nullopt}, Text{"", std::nullopt},
                          Text{"-2", std::nullopt}, Text{"+2", std::nullopt}, Text{" 2", std::nullopt},
                          Text{"2x", std::nullopt}, Text{"99999999999999999999", std::nullopt}}) {
        EXPECT_EQ(package::ParseThreadCount(t.text), t.count) << t.text;
    }
    EXPECT_EQ(package::ParseThreadCount(nullptr), std::nullopt);
    {
        const ThreadsVariable threads("3");
        EXPECT_EQ(package::DecodeThreads(), 3u);
    }
    const ThreadsVariable threads("none");
    EXPECT_GE(package::DecodeThreads(), 1u);
}

}  // namespace
