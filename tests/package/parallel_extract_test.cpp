// The extraction with blocks decoded ahead on worker threads against the
// one from start to end: over intact and damaged packages, and whatever the
// callback answers, the callback sees the same notifications and the same
// files land on disk.

#include "package/parallel_extract.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <boost/iostreams/device/array.hpp>
#include <boost/iostreams/stream.hpp>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "package/bzip2_blocks.h"
#include "package/compressed_bytes.h"
#include "package/package_extractor.h"
#include "package/package_reader.h"
#include "tests/package/bzip2_test_streams.h"
#include "tests/package/package_fixture.h"

namespace {

using namespace package_testing;
using bzip2_testing::Bzip2;
using bzip2_testing::FileLike;
using bzip2_testing::FlipBit;
using bzip2_testing::Joined;
using bzip2_testing::MagicsBitByBit;
using bzip2_testing::SpellingMagic;
using bzip2_testing::WindowCuttingBlocks;
using bzip2_testing::Words;
using package::notification;

// What OpenPackage gives: a stream over the resource's bytes in memory.
using InstallerStream = boost::iostreams::stream<boost::iostreams::array_source>;

InstallerStream InstallerStreamOver(const Bytes& bytes) {
    static const char kNothing = 0;
    const char* begin = bytes.empty() ? &kNothing : reinterpret_cast<const char*>(bytes.data());
    return InstallerStream(begin, begin + bytes.size());
}

// A package compressed in blocks of 100 kB, so that a few hundred kB make
// several blocks.
Bytes SmallBlocks(const std::vector<pkgwriter::EntryData>& entries) {
    return Bzip2(pkgwriter::BuildStream(entries), 1);
}

// Seven files of text-like bytes, two of them empty (one at the very end),
// in two folders: about six blocks.
const Bytes& Files() {
    static const Bytes bytes = SmallBlocks({
        Entry(L"a.txt", L"<InstallPath>", Words(150000, 1)),
        Entry(L"empty.txt", L"<InstallPath>", {}),
        Entry(L"b.txt", L"<InstallPath>\\Lang", Words(230000, 2)),
        Entry(L"c.bin", L"<InstallPath>", Noise(30000, 3)),
        Entry(L"d.txt", L"<InstallPath>\\Lang", Words(170000, 4)),
        Entry(L"e.txt", L"<InstallPath>", Words(4096, 5)),
        Entry(L"last.txt", L"<InstallPath>", {}),
    });
    return bytes;
}

// A file whose blocks carry a false block magic 105 bits after their own.
const Bytes& FalseBlockMagic() {
    static const Bytes bytes = SmallBlocks({Entry(L"a.txt", L"<InstallPath>", Words(20000, 6)),
                                            Entry(L"magic.bin", L"<InstallPath>",
                                                  SpellingMagic(package::kBlockMagic, 350000, 5))});
    return bytes;
}

const Bytes& FalseEndMagic() {
    static const Bytes bytes = SmallBlocks({Entry(L"a.txt", L"<InstallPath>", Words(20000, 7)),
                                            Entry(L"magic.bin", L"<InstallPath>",
                                                  SpellingMagic(package::kEndOfStreamMagic, 350000, 6))});
    return bytes;
}

// 40 MB of one byte: each 100 kB block decodes to several MB, more than a
// block may take while decoded ahead, so the extracting thread decodes those
// blocks itself.
const Bytes& Repetitive() {
    static const Bytes bytes = SmallBlocks({Entry(L"small.txt", L"<InstallPath>", Words(5000, 8)),
                                            Entry(L"same.bin", L"<InstallPath>", Bytes(40u << 20, std::byte{'z'})),
                                            Entry(L"tail.txt", L"<InstallPath>", Words(9000, 9))});
    return bytes;
}

package::Bzip2Layout LayoutOf(const Bytes& stream) {
    const auto layout = package::ScanBzip2Blocks(stream);
    EXPECT_TRUE(layout);
    return layout.value_or(package::Bzip2Layout{});
}

package::Bzip2Block BlockOf(const Bytes& stream, std::size_t index) {
    const package::Bzip2Layout layout = LayoutOf(stream);
    EXPECT_LT(index, layout.blocks.size());
    return index < layout.blocks.size() ? layout.blocks[index] : package::Bzip2Block{};
}

Bytes Head(const Bytes& bytes, std::size_t size) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size)); }

Bytes Flipped(Bytes bytes, std::uint64_t bit) {
    FlipBit(bytes, bit);
    return bytes;
}

// Bits inside a block: its magic, its CRC and its coded data.
std::uint64_t InMagic(const package::Bzip2Block& block) { return block.startBit + 30; }
std::uint64_t InCrc(const package::Bzip2Block& block) { return block.startBit + 48 + 7; }
std::uint64_t InData(const package::Bzip2Block& block) { return (block.startBit + block.endBit) / 2; }

// A block's stored CRC changed, and the combined CRC changed with it, so
// that only decoding the block finds the damage, after all its bytes.
Bytes WithBlockCrcChanged(Bytes bytes, std::size_t index) {
    const package::Bzip2Layout layout = LayoutOf(bytes);
    constexpr unsigned kBitInCrc = 7;  // counted from the most significant
    FlipBit(bytes, layout.blocks.at(index).startBit + 48 + kBitInCrc);
    // Each later block rotates the combined CRC left by one.
    const auto later = static_cast<unsigned>(layout.blocks.size() - 1 - index);
    const unsigned valueBit = (31 - kBitInCrc + later) % 32;
    FlipBit(bytes, layout.endMagicBit + 48 + (31 - valueBit));
    return bytes;
}

// The callback's answers.
using Answers = std::function<notification::result(const Event&, const std::vector<Event>&)>;

notification::result Proceed(const Event&, const std::vector<Event>&) { return notification::proceed; }

// Answers `answer` at the n-th file_begin (counted from 1).
Answers AtFile(std::size_t n, notification::result answer) {
    return [n, answer](const Event& event, const std::vector<Event>& events) {
        if (event.tag != kFileBegin) return notification::proceed;
        std::size_t begun = 0;
        for (const Event& e : events) begun += e.tag == kFileBegin ? 1 : 0;
        return begun == n ? answer : notification::proceed;
    };
}

// Aborts at the first progress at or past the position.
Answers AbortAtPosition(std::uint64_t position) {
    return [position](const Event& event, const std::vector<Event>&) {
        return event.tag == kProgress && event.first >= position ? notification::abort : notification::proceed;
    };
}

// One extraction as the callback and the disk saw it, paths relative to
// the run's own folder.
struct Outcome {
    bool extracted = false;
    std::vector<std::string> notifications;
    std::map<std::string, std::string> files;
};



// How the package is held: in memory as the installer holds it, or as a
// stream read a window at a time (0: the default window).
struct Held {
    bool inMemory = true;
    std::size_t readWindow = 0;
};

constexpr Held kInMemory{};

class ParallelExtractTest : public ExtractTest {
protected:
    // Extracts into folders of its own on this test's machine, decoding on
    // `threads` threads.
    Outcome Run(const Bytes& compressed, unsigned threads, const Answers& answers, Held held = kInMemory) {
        const std::wstring root = std::wstring(kInstall) + L"\\run" + std::to_wstring(++runs_);
        events.clear();
        answer = [this, &answers](const Event& event) { return answers(event, events); };
        InstallerStream memory = InstallerStreamOver(compressed);
        std::istringstream file = FileLike(compressed);
        std::istream& stream = held.inMemory ? static_cast<std::istream&>(memory) : file;
        package::ExtractOptions options;
        options.wait = [](std::chrono::milliseconds) {};
        options.threads = threads;
        options.readWindow = held.readWindow;
        Outcome outcome;
        const std::thread::id caller = std::this_thread::get_id();
        bool otherThread = false;
        outcome.extracted = package::ExtractAll(
            stream, {root + L"\\program", L"", root + L"\\temp"},
            [this, caller, &otherThread](const notification& note) {
                otherThread = otherThread || std::this_thread::get_id() != caller;
                return Record(note);
            },
            options);
        EXPECT_FALSE(otherThread) << "the callback ran on a worker thread";
        for (const Event& event : events) outcome.notifications.push_back(Text(event, root));
        outcome.files = FilesBelow(root);
        return outcome;
    }

    // Runs sequentially, then on 2 and 3 threads in memory and on 2 as a
    // stream read in windows, and expects the same.
    Outcome ExpectSameOutcome(const Bytes& compressed, const Answers& answers, const std::string& name) {
        const Outcome reference = Run(compressed, 1, answers);
        struct Way {
            unsigned threads;
            Held held;
            const char* how;
        };
        for (const Way& way : {Way{2, kInMemory, ""}, Way{3, kInMemory, ""}, Way{2, Held{false, 0}, " as a stream"},
                               Way{2, Held{false, WindowCuttingBlocks(compressed)}, " in windows"}}) {
            const std::string label = name + way.how;
            const Outcome outcome = Run(compressed, way.threads, answers, way.held);
            EXPECT_EQ(outcome.extracted, reference.extracted) << label << ", " << way.threads << " threads";
            ExpectSameLines(outcome.notifications, reference.notifications, label, way.threads);
            EXPECT_TRUE(outcome.files == reference.files) << label << ", " << way.threads << " threads: other files";
        }
        return reference;
    }

    static void ExpectSameLines(const std::vector<std::string>& got, const std::vector<std::string>& want,
                                const std::string& name, unsigned threads) {
        EXPECT_EQ(got.size(), want.size()) << name << ", " << threads << " threads";
        for (std::size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
            if (got[i] != want[i]) {
                ADD_FAILURE() << name << ", " << threads << " threads: notification " << i << " is " << got[i]
                              << ", sequentially " << want[i];
                return;
            }
        }
    }

    static std::string Text(const Event& event, const std::wstring& root) {
        std::wstring path = event.path;
        if (path.starts_with(root)) path = L"<run>" + path.substr(root.size());
        std::ostringstream text;
        text << event.tag << ' ' << std::string(path.begin(), path.end()) << ' ' << event.first << ' '
             << event.second << ' ' << event.code.category().name() << ':' << event.code.value();
        return text.str();
    }

    std::map<std::string, std::string> FilesBelow(const std::wstring& root) const {
        std::map<std::string, std::string> files;
        const std::filesystem::path top = host(root);
        if (!std::filesystem::exists(top)) return files;
        for (const auto& item : std::filesystem::recursive_directory_iterator(top)) {
            const std::string name = item.path().lexically_relative(top).generic_string();
            if (!item.is_regular_file()) {
                files[name + "/"] = "";
                continue;
            }
            std::ifstream in(item.path(), std::ios::binary);
            files[name] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }

    // The block-parallel path alone: the bytes from memory or read in
    // windows of `readWindow` from a stream, and a package stream with
    // nothing to read, which only that path can get through; the
    // notifications as ExtractAll would send them.
    std::vector<std::string> ParallelOnly(const Bytes& compressed, unsigned threads, package::DecodeWindow window,
                                          std::size_t readWindow = 0) {
        const std::wstring root = std::wstring(kInstall) + L"\\run" + std::to_wstring(++runs_);
        events.clear();
        answer = {};
        const auto record = [this](const notification& note) { return Record(note); };
        record(notification::start{});
        package::PackageExtractor extractor({root + L"\\program", L"", root + L"\\temp"}, record,
                                            package::RetryWait([](std::chrono::milliseconds) {}));
        std::istringstream nothing;
        std::istringstream file = FileLike(compressed);
        package::MemoryBytes memory(compressed);
        const std::unique_ptr<package::StreamBytes> windows =
            readWindow != 0 ? package::StreamBytes::Open(file, readWindow) : nullptr;
        package::CompressedBytes& bytes = windows ? static_cast<package::CompressedBytes&>(*windows) : memory;
        const std::uint64_t count = package::ExtractInParallel(bytes, nothing, threads, extractor, window);
        extractor.FinishEmptyTail();
        EXPECT_TRUE(extractor.Complete());
        record(notification::finish{count, extractor.total()});
        std::vector<std::string> lines;
        for (const Event& event : events) lines.push_back(Text(event, root));
        return lines;
    }

    int runs_ = 0;
};

struct Case {
    const char* name;
    std::function<Bytes()> bytes;
    Answers answers = Proceed;
};

std::vector<Case> Cases() {
    const Bytes& files = Files();
    return {
        {"intact", [&] { return files; }},
        {"cut_mid_block", [&] { return Head(files, files.size() / 2); }},
        {"cut_at_a_block_start", [&] { return Head(files, static_cast<std::size_t>(BlockOf(files, 3).startBit / 8)); }},
        {"cut_early", [&] { return Head(files, 3000); }},
        {"cut_in_trailer", [&] { return Head(files, files.size() - 5); }},
        {"one_byte_short", [&] { return Head(files, files.size() - 1); }},
        {"bit_flipped_in_first_block_data", [&] { return Flipped(files, InData(BlockOf(files, 0))); }},
        {"bit_flipped_in_block_data", [&] { return Flipped(files, InData(BlockOf(files, 2))); }},
        {"bit_flipped_in_last_block_data", [&] { return Flipped(files, LayoutOf(files).blocks.back().endBit - 20); }},
        {"bit_flipped_in_a_block_crc", [&] { return Flipped(files, InCrc(BlockOf(files, 3))); }},
        {"bit_flipped_in_last_block_crc", [&] { return Flipped(files, InCrc(LayoutOf(files).blocks.back())); }},
        {"block_crc_and_combined_crc_changed", [&] { return WithBlockCrcChanged(files, 2); }},
        {"last_block_crc_and_combined_crc_changed",
         [&] { return WithBlockCrcChanged(files, LayoutOf(files).blocks.size() - 1); }},
        {"bit_flipped_in_a_block_magic", [&] { return Flipped(files, InMagic(BlockOf(files, 2))); }},
        {"bit_flipped_in_combined_crc", [&] { return Flipped(files, LayoutOf(files).endMagicBit + 48 + 3); }},
        {"bit_flipped_in_end_magic", [&] { return Flipped(files, LayoutOf(files).endMagicBit + 10); }},
        {"bytes_after_the_stream", [&] { return Joined(files, BytesOf("tail")); }},
        {"two_streams", [&] { return Joined(files, Bzip2(Words(150000, 13), 1)); }},
        {"false_block_magic", [] { return FalseBlockMagic(); }},
        {"false_end_magic", [] { return FalseEndMagic(); }},
        {"false_block_magic_and_a_flipped_bit",
         [] { return Flipped(FalseBlockMagic(), 8 * FalseBlockMagic().size() / 2); }},
        {"skip_a_file", [&] { return files; }, AtFile(3, notification::skip)},
        {"skip_the_empty_file", [&] { return files; }, AtFile(2, notification::skip)},
        {"abort_at_a_file", [&] { return files; }, AtFile(4, notification::abort)},
        {"abort_mid_file", [&] { return files; }, AbortAtPosition(300000)},
        {"skip_then_damage", [&] { return Flipped(files, InData(BlockOf(files, 4))); }, AtFile(3, notification::skip)},
        {"abort_after_damage", [&] { return Flipped(files, InCrc(BlockOf(files, 1))); }, AbortAtPosition(400000)},
    };
}

class SameExtractionTest : public ParallelExtractTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(SameExtractionTest, ParallelAndSequentialAgree) {
    const Case c = Cases().at(GetParam());
    ExpectSameOutcome(c.bytes(), c.answers, c.name);
}

INSTANTIATE_TEST_SUITE_P(Packages, SameExtractionTest, testing::Range<std::size_t>(0, Cases().size()),
                         [](const auto& test) { return std::string(Cases().at(test.param).name); });

// The cases are what their names say.
TEST_F(ParallelExtractTest, ThePackagesHaveTheShapesTheCasesNeed) {
    EXPECT_GE(LayoutOf(Files()).blocks.size(), 5u);
    EXPECT_TRUE(package::OneStreamOfBlocks(LayoutOf(Files()), Files().size()));
    bool falseOneFollows = false;
    const std::vector<bzip2_testing::Magic> magics = MagicsBitByBit(FalseBlockMagic());
    for (const auto& block : LayoutOf(FalseBlockMagic()).blocks) {
        for (const auto& magic : magics) falseOneFollows = falseOneFollows || magic.bit == block.startBit + 105;
    }
    EXPECT_TRUE(falseOneFollows) << "no block carries a false magic";
    const Outcome intact = Run(Files(), 1, Proceed);
    EXPECT_TRUE(intact.extracted);
    EXPECT_EQ(intact.files.at("program/Lang/d.txt").size(), 170000u);
    EXPECT_EQ(intact.files.at("program/last.txt"), "");
}

// The window bounds what waits: blocks wait for room, and blocks larger than
// the cap are decoded by the extracting thread. Whatever the window, an
// intact package goes through the block-parallel path alone.
TEST_F(ParallelExtractTest, IntactPackagesNeedNoSequentialPass) {
    const Outcome reference = Run(Files(), 1, Proceed);
    struct Window {
        unsigned threads;
        package::DecodeWindow window;
    };
    for (const Window& w : {Window{2, {}}, Window{3, {}}, Window{8, {}}, Window{2, {300u << 10, 150u << 10}},
                            Window{3, {300u << 10, 150u << 10}}, Window{3, {256u << 10, 64u << 10}},
                            Window{2, {64u << 10, 128u << 10}}}) {
        ExpectSameLines(ParallelOnly(Files(), w.threads, w.window), reference.notifications, "window",
                        w.threads);
    }
    const std::size_t fits = WindowCuttingBlocks(Files());
    ASSERT_LT(fits, Files().size()) << "the window does not cut the package";
    for (const std::size_t readWindow : {fits, fits + 3, 2 * fits, Files().size()}) {
        ExpectSameLines(ParallelOnly(Files(), 2, {}, readWindow), reference.notifications, "read window", 2);
    }
}

// The compressed count of `finish` is the whole package either way.
TEST_F(ParallelExtractTest, FinishCountsTheWholePackage) {
    const Outcome outcome = ExpectSameOutcome(Files(), Proceed, "intact");
    ASSERT_FALSE(outcome.notifications.empty());
    EXPECT_TRUE(outcome.notifications.back().starts_with("1  " + std::to_string(Files().size()) + " "))
        << outcome.notifications.back();
}

// Blocks start at any bit: packages are made until their blocks have
// started at all 8 alignments; each is extracted intact and with the block
// at that alignment damaged in its data and in its CRC.
TEST_F(ParallelExtractTest, BlocksAtEveryBitAlignment) {
    std::set<unsigned> seen;
    for (std::uint32_t seed = 100; seed < 160 && seen.size() < 8; ++seed) {
        const Bytes bytes = SmallBlocks({Entry(L"a.txt", L"<InstallPath>", Words(120000, seed)),
                                         Entry(L"b.txt", L"<InstallPath>", Words(110000, seed + 1000))});
        const package::Bzip2Layout layout = LayoutOf(bytes);
        bool newAlignment = false;
        for (std::size_t i = 1; i < layout.blocks.size(); ++i) {
            const auto& block = layout.blocks[i];
            if (!seen.insert(static_cast<unsigned>(block.startBit % 8)).second) continue;
            newAlignment = true;
            ExpectSameOutcome(Flipped(bytes, InData(block)), Proceed, "changed block " + std::to_string(seed));
            ExpectSameOutcome(Flipped(bytes, InCrc(block)), Proceed, "changed crc " + std::to_string(seed));
        }
        if (newAlignment) ExpectSameOutcome(bytes, Proceed, "intact " + std::to_string(seed));
    }
    EXPECT_EQ(seen.size(), 8u);
}

// Blocks that decode to more than a block may take ahead: the extracting
// thread decodes them itself, streaming, also when one of them is damaged
// (in its CRC, found only after megabytes were handed on, or in its data).
TEST_F(ParallelExtractTest, BlocksLargerThanTheWindowCap) {
    const Bytes& bytes = Repetitive();
    ASSERT_GE(LayoutOf(bytes).blocks.size(), 4u);
    const Outcome intact = ExpectSameOutcome(bytes, Proceed, "repetitive");
    EXPECT_TRUE(intact.extracted);
    ExpectSameOutcome(WithBlockCrcChanged(bytes, 3), Proceed, "repetitive, block crc");
    ExpectSameOutcome(Flipped(bytes, InData(BlockOf(bytes, 4))), Proceed, "repetitive, damaged block");
    ExpectSameOutcome(bytes, AbortAtPosition(12u << 20), "repetitive, abort");
}

}  // namespace
