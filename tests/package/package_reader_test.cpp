// The package reader: the package resource, the verification pass and the
// extraction pass with its notifications, as the installation sequence uses
// them.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "package/compress_error.h"
#include "package/package_reader.h"
#include "platform/file.h"
#include "platform/security.h"
#include "tests/package/package_fixture.h"
#include "tests/support/dacl_text.h"
#include "tests/support/wine.h"

namespace {

using namespace package_testing;
using package::notification;

// --- The package resource and the verification pass ---

TEST(OpenPackage, WithoutPackageResourceGivesAnEmptyStreamThatFailsVerification) {
    // The test program carries no package resource.
    const auto stream = package::OpenPackage();
    // Even without a package resource, a stream is returned rather than a null pointer; it is
    // simply empty.
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->peek(), std::istream::traits_type::eof());
    // peek at end of input sets eofbit, which must be cleared before VerifyPackage can read the
    // stream.
    stream->clear();
    EXPECT_FALSE(package::VerifyPackage(*stream));
    // The installation sequence seeks back after verifying.
    stream->clear();
    EXPECT_TRUE(stream->seekg(0).good());
}

struct VerifyCase {
    const char* name;
    Bytes (*bytes)(const Bytes& good);
    bool intact;
};

// Built once and shared by every case; 20000 noise bytes plus a small file in a subfolder give the
// verifier real content to read.
const Bytes& SamplePackage() {
    static const Bytes bytes = Package({Entry(L"a.bin", L"<InstallPath>", Noise(20000, 1)),
                                        Entry(L"b.txt", L"<InstallPath>\\Lang", BytesOf("text"))});
    return bytes;
}

class VerifyPackageTest : public testing::TestWithParam<VerifyCase> {};

TEST_P(VerifyPackageTest, ProvesThePackageIntact) {
    const Bytes bytes = GetParam().bytes(SamplePackage());
    std::istringstream stream = StreamOf(bytes);
    EXPECT_EQ(package::VerifyPackage(stream), GetParam().intact);
}

// Drops the last n bytes; n must not exceed good.size().
Bytes Cut(const Bytes& good, std::size_t n) { return Bytes(good.begin(), good.end() - static_cast<std::ptrdiff_t>(n)); }

// Only the untouched package is intact: a truncation, an empty input, trailing bytes, a single
// flipped bit or data that are not bzip2 at all each fail verification.
INSTANTIATE_TEST_SUITE_P(
    Packages, VerifyPackageTest,
    testing::Values(
        VerifyCase{"intact", [](const Bytes& good) { return good; }, true},
        VerifyCase{"last_byte_cut", [](const Bytes& good) { return Cut(good, 1); }, false},
        VerifyCase{"last_half_cut", [](const Bytes& good) { return Cut(good, good.size() / 2); }, false},
        VerifyCase{"empty", [](const Bytes&) { return Bytes{}; }, false},
        VerifyCase{"bytes_after_the_stream", [](const Bytes& good) { return Concat(good, BytesOf("tail")); }, false},
        VerifyCase{"byte_changed_inside",
                   [](const Bytes& good) {
                       Bytes bad = good;
                       // XOR with 0x40 flips one bit of the middle byte, so the length stays the
                       // same and only the content check can catch it.
                       bad[bad.size() / 2] ^= std::byte{0x40};
                       return bad;
                   },
                   false},
        VerifyCase{"not_bzip2", [](const Bytes&) { return Noise(5000, 9); }, false}),
    [](const auto& test) { return std::string(test.param.name); });

// --- Extraction ---

TEST_F(ExtractTest, WritesEveryEntryAndReportsEachStepInOrder) {
    const Bytes big = Noise(10000, 2);  // spans several decompressed chunks
    // Only the file name of each source is kept: "D:\build\Carpentix.exe" is written as
    // Carpentix.exe directly in the installation folder.
    const auto entries = std::vector{Entry(L"D:\\build\\Carpentix.exe", L"<InstallPath>", big, package::MainProgram),
                                     Entry(L"build\\Lang\\fr.dll", L"<InstallPath>\\Lang", BytesOf("bonjour"))};
    const Bytes compressed = Package(entries);
    const std::uint64_t dataOffset = pkgwriter::BuildHeader(entries).size();
    // The total counts decompressed bytes: the directory plus the data, for example dataOffset +
    // 10000 + 7 for "bonjour".
    const std::uint64_t total = dataOffset + big.size() + 7;

    ASSERT_TRUE(Extract(compressed));

    const std::wstring exe = Target(kInstall, L"Carpentix.exe");
    const std::wstring lang = Target(kInstall, L"Lang\\fr.dll");
    EXPECT_EQ(readFile(exe), TextOf(big));
    EXPECT_EQ(readFile(lang), "bonjour");

    ASSERT_GE(events.size(), 4u);
    EXPECT_EQ(events.front().tag, kStart);
    // The directory is announced before the first file begins.
    EXPECT_EQ(events[1].tag, kProgress);
    // The first progress reports the directory as already read, measured against the full total.
    EXPECT_EQ(events[1].first, dataOffset);
    EXPECT_EQ(events[1].second, total);
    EXPECT_EQ(events[2].tag, kFileBegin);
    // Finish comes last, right after the progress that reached the total.
    const Event& finish = events.back();
    EXPECT_EQ(finish.tag, kFinish);
    // Finish carries the number of compressed bytes read, next to the decompressed total.
    EXPECT_EQ(finish.first, compressed.size());
    EXPECT_EQ(finish.second, total);
    // The last file-end comes right before finish, with no other notification between them.
    EXPECT_EQ(events[events.size() - 2].tag, kFileEnd);
    EXPECT_EQ(Of(kProgress).back().first, total);
    EXPECT_TRUE(Of(kError).empty());

    std::vector<std::wstring> order;
    for (const Event& event : events) {
        if (event.tag == kFileBegin || event.tag == kFileEnd) order.push_back(event.path);
    }
    // Begin and end come in pairs in entry order; entries are never interleaved.
    EXPECT_EQ(order, (std::vector<std::wstring>{exe, exe, lang, lang}));

    std::uint64_t last = 0;
    // Progress never goes backwards, and the total it reports stays the same throughout.
    for (const Event& progress : Of(kProgress)) {
        EXPECT_GE(progress.first, last);
        EXPECT_EQ(progress.second, total);
        last = progress.first;
    }
}

TEST_F(ExtractTest, RunsWithoutCallback) {
    std::istringstream stream = StreamOf(Package({Entry(L"a.txt", L"<InstallPath>", BytesOf("alpha"))}));
    // An empty callback is accepted; the run still writes the file and succeeds.
    EXPECT_TRUE(package::ExtractAll(stream, {kInstall, L"", kTemporary}, {}));
    EXPECT_EQ(readFile(Target(kInstall, L"a.txt")), "alpha");
}

// The installation sequence verifies the package at start, on the same
// stream, and seeks back before the extraction reads it.
class VerifyAtStartTest : public ExtractTest {
protected:
    bool ExtractVerifyingFirst(const Bytes& compressed) {
        std::istringstream stream = StreamOf(compressed);
        const package::Callback callback = [&](const notification& note) {
            // Verification runs inside the start notification and reads the whole stream, so the
            // stream is cleared and rewound before the extraction goes on reading it.
            if (note.tag() == kStart) {
                if (!package::VerifyPackage(stream)) {
                    // Throwing from the start callback is how a damaged package stops the run;
                    // what the callback returns at start is ignored.
                    throw std::system_error(make_error_code(package::compress_errc::damaged_package));
                }
                stream.clear();
                stream.seekg(0);
            }
            // Record stores the notification and gives back the fixture's answer for it.
            return Record(note);
        };
        return package::ExtractAll(stream, {kInstall, L"", kTemporary}, callback);
    }
};

TEST_F(VerifyAtStartTest, IntactPackageIsExtractedAfterVerification) {
    ASSERT_TRUE(ExtractVerifyingFirst(Package({Entry(L"a.bin", L"<InstallPath>", Noise(9000, 3))})));
    // Noise with the same size and seed yields the same bytes, so it can be regenerated for the
    // comparison.
    EXPECT_EQ(readFile(Target(kInstall, L"a.bin")), TextOf(Noise(9000, 3)));
}

TEST_F(VerifyAtStartTest, CutPackageFailsAsDamagedBeforeAnyFileIsWritten) {
    const Bytes good = Package({Entry(L"a.bin", L"<InstallPath>", Noise(9000, 3))});
    // Cutting ten bytes makes verification fail at start, before the directory is read.
    EXPECT_FALSE(ExtractVerifyingFirst(Cut(good, 10)));
    EXPECT_EQ(TheError().code, make_error_code(package::compress_errc::damaged_package));
    EXPECT_EQ(TheError().path, L"");
    EXPECT_TRUE(Of(kFileBegin).empty());
    EXPECT_FALSE(Exists(kInstall));
}

TEST_F(ExtractTest, SkippedEntryIsReadButNotWritten) {
    const Bytes skipped = Noise(6000, 4);
    answer = [](const Event& event) {
        // Skip is answered only at the begin of skip.bin; every other notification proceeds.
        const bool first = event.tag == kFileBegin && event.path.ends_with(L"skip.bin");
        return first ? notification::skip : notification::proceed;
    };
    const auto entries = std::vector{Entry(L"skip.bin", L"<InstallPath>", skipped),
                                     Entry(L"keep.txt", L"<InstallPath>", BytesOf("kept"))};
    const std::uint64_t dataOffset = pkgwriter::BuildHeader(entries).size();

    ASSERT_TRUE(Extract(Package(entries)));

    EXPECT_FALSE(Exists(Target(kInstall, L"skip.bin")));
    EXPECT_EQ(readFile(Target(kInstall, L"keep.txt")), "kept");
    ASSERT_EQ(Of(kFileEnd).size(), 1u);
    EXPECT_EQ(Of(kFileEnd)[0].path, Target(kInstall, L"keep.txt"));
    // The skipped bytes still move the position on: the next entry begins
    // right after a progress past all of them.
    const auto keep = std::find_if(events.begin(), events.end(), [](const Event& event) {
        return event.tag == kFileBegin && event.path.ends_with(L"keep.txt");
    });
    ASSERT_NE(keep, events.end());
    ASSERT_NE(keep, events.begin());
    EXPECT_EQ(std::prev(keep)->tag, kProgress);
    // The progress just before keep.txt begins counts the directory plus all 6000 skipped bytes.
    EXPECT_EQ(std::prev(keep)->first, dataOffset + skipped.size());
    // keep.txt adds its 4 bytes ("kept"), which brings the progress to the total.
    EXPECT_EQ(Of(kProgress).back().first, dataOffset + skipped.size() + 4);
}

TEST_F(ExtractTest, ReadOnlyFileAtTargetIsOverwritten) {
    const std::wstring target = Target(kInstall, L"Carpentix.exe");
    // The old content is longer than the new, so the check also shows that the file is truncated
    // and not just overwritten in place.
    writeFile(target, "old program, longer than the new one");
    ASSERT_TRUE(platform::SetFileAttributesW(target.c_str(), platform::FILE_ATTRIBUTE_READONLY));

    ASSERT_TRUE(Extract(Package({Entry(L"Carpentix.exe", L"<InstallPath>", BytesOf("new"))})));

    EXPECT_EQ(readFile(target), "new");
    // The read-only attribute is cleared as well, not just worked around for the write.
    EXPECT_EQ(platform::GetFileAttributesW(target.c_str()) & platform::FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(ExtractTest, TwoEntriesWithOneTargetAreBothWrittenAndTheLaterWins) {
    ASSERT_TRUE(Extract(Package({Entry(L"one\\same.txt", L"<InstallPath>", BytesOf("first version")),
                                 Entry(L"two\\same.txt", L"<InstallPath>", BytesOf("second"))})));
    // Both entries are written in full; the later one simply replaces the earlier file.
    EXPECT_EQ(Of(kFileEnd).size(), 2u);
    EXPECT_EQ(readFile(Target(kInstall, L"same.txt")), "second");
}

TEST_F(ExtractTest, SharedDataFolderIsGrantedToUsersWhenItsFirstFileIsCreated) {
    SKIP_UNDER_WINE("a file's DACL is made from its Unix permission bits: the DACL set is not kept and nothing is "
                    "inherited");
    ASSERT_TRUE(Extract(Package({Entry(L"lib.dat", L"<CommonData>\\Quillon", BytesOf("library"))})));
    EXPECT_EQ(readFile(L"C:\\ProgramData\\Quillon\\lib.dat"), "library");
    platform::DWORD needed = 0;
    const wchar_t* folder = L"C:\\ProgramData\\Quillon";
    // The first call, with no buffer, only reports the size the descriptor needs; the second call
    // fills a buffer of that size.
    platform::GetFileSecurityW(folder, platform::DACL_SECURITY_INFORMATION, nullptr, 0, &needed);
    std::vector<platform::BYTE> descriptor(needed);
    ASSERT_TRUE(platform::GetFileSecurityW(folder, platform::DACL_SECURITY_INFORMATION, descriptor.data(), needed,
                                           &needed));
    // In SDDL, (A;OICI;FA;;;BU) is an allow entry giving full file access to the built-in Users,
    // inherited by files and subfolders.
    EXPECT_NE(platform::DaclToSddl(descriptor.data()).find(L"(A;OICI;FA;;;BU)"), std::wstring::npos);
}

// Every folder in and below a shared folder exists with the Users grant
// before the first file goes into it, so that file inherits full control.
struct FirstFileCase {
    const char* name;
    std::wstring destination;
    std::wstring file;
};

class FirstSharedFileTest : public ExtractTest, public testing::WithParamInterface<FirstFileCase> {};

TEST_P(FirstSharedFileTest, InheritsTheUsersGrant) {
    SKIP_UNDER_WINE("a file's DACL is made from its Unix permission bits: the DACL set is not kept and nothing is "
                    "inherited");
    ASSERT_TRUE(ExtractInto(Package({Entry(L"lib.dat", GetParam().destination, BytesOf("library"))}),
                            {kInstall, L"Carpentix Examples", kTemporary}));
    const std::string dacl = testing_support::DaclText(GetParam().file);
    // ID marks the Users entry as inherited, which shows that the folder was granted before the
    // file was created.
    EXPECT_NE(dacl.find("(A;ID;FA;;;BU)"), std::string::npos) << dacl;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, FirstSharedFileTest,
    testing::Values(FirstFileCase{"nested_shared_folders", L"<CommonData>\\Quillon\\Carpentix 7",
                                  L"C:\\ProgramData\\Quillon\\Carpentix 7\\lib.dat"},
                    FirstFileCase{"folder_below_the_examples", L"<SamplePath>\\Textures",
                                  L"C:\\Users\\Public\\Desktop\\Carpentix Examples\\Textures\\lib.dat"}),
    [](const auto& test) { return std::string(test.param.name); });

// Empty entries are created even where no data byte follows them.
struct EmptyEntryCase {
    const char* name;
    std::vector<std::size_t> sizes;  // entry i is named e<i>.bin
};

class EmptyEntryTest : public ExtractTest, public testing::WithParamInterface<EmptyEntryCase> {};

TEST_P(EmptyEntryTest, EveryEntryIsCreatedAndEnded) {
    std::vector<pkgwriter::EntryData> entries;
    for (std::size_t i = 0; i < GetParam().sizes.size(); ++i) {
        entries.push_back(Entry(L"e" + std::to_wstring(i) + L".bin", L"<InstallPath>",
                                Noise(GetParam().sizes[i], static_cast<std::uint32_t>(i))));
    }
    ASSERT_TRUE(Extract(Package(entries)));
    EXPECT_EQ(Of(kFileEnd).size(), entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::wstring target = Target(kInstall, L"e" + std::to_wstring(i) + L".bin");
        ASSERT_TRUE(Exists(target)) << i;
        EXPECT_EQ(readFile(target).size(), GetParam().sizes[i]) << i;
    }
    EXPECT_EQ(events.back().tag, kFinish);
}

// The cases place empty entries first, between data, after the last data byte, and alone.
INSTANTIATE_TEST_SUITE_P(Layouts, EmptyEntryTest,
                         testing::Values(EmptyEntryCase{"first", {0, 5}}, EmptyEntryCase{"between", {5, 0, 5}},
                                         EmptyEntryCase{"after_the_last_data_byte", {5, 0, 0}},
                                         EmptyEntryCase{"only_empty_entries", {0, 0}}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ExtractTest, PackageWithoutEntriesSucceeds) {
    ASSERT_TRUE(Extract(Package({})));
    EXPECT_EQ(events.back().tag, kFinish);
    // With no entries the total is 12: the directory is just the 8-byte data offset and the 4-byte
    // entry count.
    EXPECT_EQ(events.back().second, 12u);
}

// An abort answer at any notification but start, finish and error stops
// the run with interrupted, reported once.
struct AbortCase {
    const char* name;
    Tag tag;
    int occurrence;    // 1-based, among notifications of that tag
    bool pathIsFirst;  // the error names the first entry's target (else no path)
};

class AbortTest : public ExtractTest, public testing::WithParamInterface<AbortCase> {};

TEST_P(AbortTest, AbortAnswerInterrupts) {
    int seen = 0;
    answer = [&](const Event& event) {
        // seen counts notifications of the chosen tag only; abort is answered exactly at the
        // chosen occurrence.
        if (event.tag == GetParam().tag && ++seen == GetParam().occurrence) return notification::abort;
        return notification::proceed;
    };
    const Bytes compressed = Package({Entry(L"first.bin", L"<InstallPath>", Noise(5000, 5)),
                                      Entry(L"second.bin", L"<InstallPath>", BytesOf("2"))});
    EXPECT_FALSE(Extract(compressed));
    EXPECT_EQ(TheError().code, make_error_code(package::compress_errc::interrupted));
    // An abort is reported with the first entry's target only once that entry has started writing;
    // before that, the error has no path.
    EXPECT_EQ(TheError().path, GetParam().pathIsFirst ? Target(kInstall, L"first.bin") : L"");
    EXPECT_TRUE(Of(kFinish).empty());
    // Every case aborts at or before the first file's end, so at most one file ever begins.
    EXPECT_TRUE(Of(kFileBegin).size() <= 1u);
    EXPECT_FALSE(Exists(Target(kInstall, L"second.bin")));
}

// The second progress falls inside first.bin because its 5000 bytes take more than one chunk.
INSTANTIATE_TEST_SUITE_P(Notifications, AbortTest,
                         testing::Values(AbortCase{"progress_after_directory", kProgress, 1, false},
                                         AbortCase{"file_begin", kFileBegin, 1, false},
                                         AbortCase{"progress_inside_entry", kProgress, 2, true},
                                         AbortCase{"file_end", kFileEnd, 1, true}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(ExtractTest, AnswersToStartAndFinishAreIgnored) {
    answer = [](const Event& event) {
        // An abort answer at start or at finish must neither fail the run nor raise an error
        // notification.
        return event.tag == kStart || event.tag == kFinish ? notification::abort : notification::proceed;
    };
    EXPECT_TRUE(Extract(Package({Entry(L"a.txt", L"<InstallPath>", BytesOf("a"))})));
    EXPECT_TRUE(Of(kError).empty());
}

}  // namespace
