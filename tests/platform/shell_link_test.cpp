// Shortcut files: the bytes the writer lays out, what the reader takes back
// from them and from links other writers make, the malformed files it
// refuses, and saving through the layer's file calls.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/file.h"
#include "platform/com.h"
#include "platform/shell_link.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

using platform::ReadShellLink;
using platform::ShellLinkData;
using platform::WriteShellLink;
using Bytes = std::vector<std::byte>;

// Each int is cast to a single byte, so only values 0 to 255, character literals included, pass
// through unchanged; larger values keep just their low eight bits.
Bytes Hex(std::initializer_list<int> values) {
    Bytes bytes;
    for (const int v : values) bytes.push_back(static_cast<std::byte>(v));
    return bytes;
}

void Append(Bytes& to, const Bytes& more) { to.insert(to.end(), more.begin(), more.end()); }

// Writes the low 16 bits low byte first: 0x1234 becomes 0x34, 0x12, and any bits above 16 are
// dropped.
void AppendU16(Bytes& to, std::uint32_t value) { Append(to, Hex({int(value & 0xFF), int((value >> 8) & 0xFF)})); }
// Built on AppendU16, low half first, so 0x20000 is laid down as 00 00 02 00, the little-endian
// order the link format uses throughout.
void AppendU32(Bytes& to, std::uint32_t value) {
    AppendU16(to, value & 0xFFFF);
    AppendU16(to, value >> 16);
}

// Overwrites four existing bytes in place, little-endian; operator[] does no bounds check, so
// offset + 4 must not exceed the vector's size.
void PutU32(Bytes& bytes, std::size_t offset, std::uint32_t value) {
    for (std::size_t i = 0; i < 4; ++i) bytes[offset + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

// The inverse of PutU32: U32At(b, o) after PutU32(b, o, v) gives v back.
std::uint32_t U32At(const Bytes& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::to_integer<std::uint32_t>(bytes[offset + i]) << (8 * i);
    return value;
}

// The 76-byte header with the given flags and attributes.
Bytes Header(std::uint32_t flags, std::uint32_t attributes) {
    // The first 20 bytes are the fixed size field and class identifier that the reader checks (the
    // malformed cases spoil byte 0 and byte 4); the flags therefore start at offset 20, which is
    // why the item id case alters b[20].
    Bytes bytes = Hex({0x4C, 0, 0, 0, 0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46});
    AppendU32(bytes, flags);
    AppendU32(bytes, attributes);
    // Flags and attributes end at offset 28; 32 zero bytes follow before the show command at
    // offset 60.
    bytes.resize(bytes.size() + 24 + 4 + 4);  // times, size, icon index
    AppendU32(bytes, 1);                      // show normally
    // 64 bytes exist at this point; resizing pads the last 12 with zeros to reach the full 76.
    bytes.resize(76);
    return bytes;
}

// A failed write is recorded as a test failure with EXPECT rather than ending the test, and an
// empty vector comes back so the caller's comparisons also fail.
Bytes Written(const ShellLinkData& data) {
    const auto bytes = WriteShellLink(data);
    EXPECT_TRUE(bytes.has_value());
    return bytes.value_or(Bytes{});
}

// Checked byte for byte, so that the layout does not rest on our own reader
// agreeing with our own writer.
TEST(ShellLinkFormatTest, LaysOutHeaderLinkInformationWorkingFolderAndTerminalBlock) {
    ShellLinkData data;
    data.target = L"C:\\a.exe";
    data.workingDirectory = L"C:\\";
    data.targetAttributes = platform::FILE_ATTRIBUTE_ARCHIVE;

    // The attribute word 0x20 is what the writer is expected to store for FILE_ATTRIBUTE_ARCHIVE.
    Bytes expected = Header(0x02 | 0x10 | 0x80, 0x20);  // link info, working folder, Unicode
    // The sizes add up: a 28-byte header (0x1C), a 17-byte volume id at 28, the 9-byte "C:\a.exe"
    // with its null at 45 (0x2D), and the 1-byte suffix at 54 (0x36), for 55 (0x37) in all.
    Append(expected, Hex({0x37, 0, 0, 0, 0x1C, 0, 0, 0, 1, 0, 0, 0,  // size, header size, local path
                          0x1C, 0, 0, 0, 0x2D, 0, 0, 0, 0, 0, 0, 0, 0x36, 0, 0, 0,  // offsets
                          0x11, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0x10, 0, 0, 0, 0,  // fixed drive, no label
                          'C', ':', '\\', 'a', '.', 'e', 'x', 'e', 0,               // local base path
                          0}));                                                      // empty suffix
    // Because the Unicode flag is set, the working folder is a count of UTF-16 units (3) followed
    // by the units, with no terminator.
    Append(expected, Hex({3, 0, 'C', 0, ':', 0, '\\', 0}));
    // Four zero bytes end the extra data section; without them the reader has no end marker.
    Append(expected, Hex({0, 0, 0, 0}));
    EXPECT_EQ(Written(data), expected);
}

TEST(ShellLinkFormatTest, ANonAsciiTargetAlsoGoesInUnicodeLinkInformation) {
    ShellLinkData data;
    data.target = L"C:\\\u00DCbersicht\\\u0420.exe";
    const Bytes bytes = Written(data);
    // The link information starts right after the 76-byte header, because the writer sets no item
    // id list flag here.
    const std::size_t info = 76;
    // An ASCII target gives a 0x1C header, as in the layout test; a header of 0x24 adds two more
    // offsets, the Unicode path at info + 28 and the Unicode suffix after it.
    EXPECT_EQ(U32At(bytes, info + 4), 0x24u);
    // The 8-bit form stands in with '?' for what it cannot hold.
    const std::size_t ansi = info + U32At(bytes, info + 16);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + ansi)), "C:\\?bersicht\\?.exe");
    // Units 0 to 2 are "C", ":" and "\"; the fourth unit, at bytes 6 and 7, is U+00DC stored
    // little-endian as DC 00.
    const std::size_t wide = info + U32At(bytes, info + 28);
    EXPECT_EQ(bytes[wide + 6], std::byte{0xDC});
    EXPECT_EQ(bytes[wide + 7], std::byte{0x00});
}

TEST(ShellLinkFormatTest, WhatIsWrittenReadsBackTheSame) {
    auto link = [](std::wstring target, std::wstring folder) {
        ShellLinkData data;
        data.target = std::move(target);
        data.workingDirectory = std::move(folder);
        return data;
    };
    // The emoji lies outside the 16-bit range, so it takes two UTF-16 units and tests surrogate
    // pairs in the path and in the counted strings.
    ShellLinkData everything = link(L"C:\\Emoji \U0001F600\\a.exe", L"C:\\Emoji \U0001F600");
    everything.arguments = L"/x";
    everything.description = L"a description";
    everything.relativePath = L".\\a.exe";
    everything.iconLocation = L"C:\\i.ico";
    everything.targetAttributes = platform::FILE_ATTRIBUTE_READONLY;
    // A show command other than the header's default of 1 shows whether the value is stored rather
    // than fixed.
    everything.showCommand = 7;
    const std::vector<ShellLinkData> cases{
        link(L"C:\\Program Files (x86)\\Quillon\\Carpentix 7\\Carpentix.exe", L"C:\\Program Files (x86)\\Quillon\\Carpentix 7"),
        link(L"C:\\Programme\\\u00DCbersicht\\Carpentix.exe", L"C:\\Programme\\\u00DCbersicht"),
        link(L"C:\\\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u044B\\\u65E5\u672C.exe", L"C:\\\u041F"),
        everything,
        link(L"", L"C:\\Only a working folder"),
    };
    for (const auto& data : cases) {
        std::string reason;
        // The reason string is filled only when reading fails, and it is printed by the assertion
        // that follows.
        const auto read = ReadShellLink(Written(data), &reason);
        ASSERT_TRUE(read.has_value()) << reason;
        EXPECT_EQ(*read, data);
    }
}

TEST(ShellLinkFormatTest, StringsTooLongForTheFormatAreNotWritten) {
    ShellLinkData data;
    data.target = L"C:\\a.exe";
    // The counted strings have a 16-bit length, so 0x10000 units cannot be written, while 0xFFFF,
    // the largest count that fits, must be accepted.
    data.arguments.assign(0x10000, L'x');
    EXPECT_FALSE(WriteShellLink(data).has_value());
    data.arguments.resize(0xFFFF);
    EXPECT_TRUE(WriteShellLink(data).has_value());
}

// A link as the shell itself may write it: an item id list before the link
// information, 8-bit strings, and extra data blocks before the terminal one.
TEST(ShellLinkReadTest, ReadsItemIdListsEightBitStringsAndExtraData) {
    ShellLinkData source;
    source.target = L"C:\\Tools\\Tool.exe";
    const Bytes written = Written(source);
    // The size field at offset 76 tells how many bytes of link information to copy verbatim into
    // the hand-built link.
    const std::size_t infoSize = U32At(written, 76);

    // The flags ask for an item id list (0x01) and arguments (0x20), and 0x80 is left out, so the
    // strings below are 8-bit and counted in characters.
    Bytes bytes = Header(0x01 | 0x02 | 0x10 | 0x20, 0x20);
    // A list size of 8 covers one 6-byte item, whose own size field counts its 2 bytes, plus the
    // 2-byte zero terminator.
    Append(bytes, Hex({8, 0, 6, 0, 0x1F, 0x50, 0xAA, 0xBB, 0, 0}));  // one item and the terminator
    bytes.insert(bytes.end(), written.begin() + 76, written.begin() + 76 + static_cast<std::ptrdiff_t>(infoSize));
    Append(bytes, Hex({8, 0, 'C', ':', '\\', 'T', 'o', 'o', 'l', 's'}));
    Append(bytes, Hex({2, 0, '/', 'q'}));
    // The block's size of 12 counts its own four size bytes, so the reader must skip by that size
    // to reach the terminal block.
    Append(bytes, Hex({12, 0, 0, 0, 0x09, 0, 0, 0xA0, 1, 2, 3, 4}));  // some extra data block
    Append(bytes, Hex({0, 0, 0, 0}));

    std::string reason;
    const auto read = ReadShellLink(bytes, &reason);
    ASSERT_TRUE(read.has_value()) << reason;
    EXPECT_EQ(read->target, L"C:\\Tools\\Tool.exe");
    SKIP_UNDER_WINE("IShellLinkW saves its texts with the terminating null counted and the target's attributes "
                    "as 0");
    EXPECT_EQ(read->workingDirectory, L"C:\\Tools");
    EXPECT_EQ(read->arguments, L"/q");
}

TEST(ShellLinkReadTest, ANetworkTargetIsItsShareAndSuffix) {
    Bytes info;
    // The total is a 28-byte header, a 20-byte network location, "\\server\share" with its null
    // (15 bytes) and "dir\a.exe" with its null (10 bytes).
    AppendU32(info, 0x1C + 0x14 + 15 + 10);
    AppendU32(info, 0x1C);
    // With only the network flag set, the volume id and local path offsets that follow are 0.
    AppendU32(info, 2);  // network location only
    AppendU32(info, 0);
    AppendU32(info, 0);
    AppendU32(info, 0x1C);              // network location
    AppendU32(info, 0x1C + 0x14 + 15);  // suffix
    // The network location's size, 35, covers its 20-byte header and the 15-byte share name.
    AppendU32(info, 0x14 + 15);
    AppendU32(info, 0);
    AppendU32(info, 0x14);  // net name
    AppendU32(info, 0);
    AppendU32(info, 0x20000);
    for (const char c : std::string("\\\\server\\share")) info.push_back(static_cast<std::byte>(c));
    info.push_back(std::byte{0});
    for (const char c : std::string("dir\\a.exe")) info.push_back(static_cast<std::byte>(c));
    // The pushes stop one byte short of the total, so the resize adds the suffix's single zero
    // terminator.
    info.resize(0x1C + 0x14 + 15 + 10);  // the suffix's terminator

    Bytes bytes = Header(0x02, 0);
    bytes.insert(bytes.end(), info.begin(), info.end());
    AppendU32(bytes, 0);
    std::string reason;
    const auto read = ReadShellLink(bytes, &reason);
    ASSERT_TRUE(read.has_value()) << reason;
    // The reader joins the share name and the suffix with one backslash between them.
    EXPECT_EQ(read->target, L"\\\\server\\share\\dir\\a.exe");
}

TEST(ShellLinkReadTest, EveryCutShortLinkIsRefusedWithAReason) {
    ShellLinkData data;
    data.target = L"C:\\\u00DCber\\a.exe";
    data.workingDirectory = L"C:\\\u00DCber";
    const Bytes whole = Written(data);
    // Every proper prefix, from empty up to one byte short, must be refused with a non-empty
    // reason.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        std::string reason;
        EXPECT_FALSE(ReadShellLink(std::span(whole).first(length), &reason).has_value()) << length;
        EXPECT_FALSE(reason.empty()) << length;
    }
}

TEST(ShellLinkReadTest, MalformedStructuresAreRefusedWithTheirReason) {
    ShellLinkData data;
    data.target = L"C:\\\u00DCber\\a.exe";
    data.workingDirectory = L"C:\\\u00DCber";
    const Bytes good = Written(data);
    const std::size_t info = 76;
    // The counted strings begin right after the link information, since this link has no item id
    // list.
    const std::size_t infoSize = U32At(good, info);
    const std::size_t strings = info + infoSize;

    struct Case {
        const char* name;
        std::function<void(Bytes&)> spoil;
        const char* reason;
    };
    // Each case spoils one field of a good link. For example, an offset of infoSize - 1 leaves no
    // room for a two-byte terminator, a first count byte of 0xFF claims more string data than
    // remains, the terminal block turned into a 64-byte block runs past the end, and setting flag
    // 0x01 makes the reader look for an item id list the file does not hold.
    const std::vector<Case> cases{
        {"header size", [](Bytes& b) { b[0] = std::byte{0x4D}; }, "header size"},
        {"class id", [](Bytes& b) { b[4] = std::byte{0x02}; }, "shell link class"},
        {"link information past the end", [&](Bytes& b) { PutU32(b, info, 0x10000); }, "past the end"},
        {"link information too small", [&](Bytes& b) { PutU32(b, info, 8); }, "shorter than its header"},
        {"odd link information header", [&](Bytes& b) { PutU32(b, info + 4, 0x20); }, "header of a wrong size"},
        {"volume id outside", [&](Bytes& b) { PutU32(b, info + 12, 0x7FFFFFF0); }, "volume id"},
        {"volume id too small", [&](Bytes& b) { PutU32(b, info + 0x24, 0x10); }, "volume id of a wrong size"},
        {"Unicode path unterminated",
         [&](Bytes& b) { PutU32(b, info + 28, static_cast<std::uint32_t>(infoSize - 1)); },
         "Unicode local base path not terminated"},
        {"Unicode path offset outside", [&](Bytes& b) { PutU32(b, info + 28, 0xFFFFFFFF); }, "Unicode local base path"},
        {"string longer than the file", [&](Bytes& b) { b[strings] = std::byte{0xFF}; }, "string data past the end"},
        {"extra data block past the end", [](Bytes& b) { PutU32(b, b.size() - 4, 64); }, "extra data block past"},
        {"item id list past the end", [](Bytes& b) { b[20] |= std::byte{0x01}; }, "item id"},
    };
    for (const auto& c : cases) {
        // Each case works on a fresh copy, so that only one fault is present at a time.
        Bytes bytes = good;
        c.spoil(bytes);
        std::string reason;
        EXPECT_FALSE(ReadShellLink(bytes, &reason).has_value()) << c.name;
        // The expected reason only has to appear somewhere within the reported text.
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}

// Saving goes through the system's link object, which (as in the installer)
// needs the thread's component-object library.
class ShellLinkSaveTest : public testing_support::MachineTest {
protected:
    // The component library is started after the base setup and shut down before the base
    // teardown, in the reverse order.
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(platform::SUCCEEDED(platform::CoInitializeEx(nullptr, platform::COINIT_APARTMENTTHREADED)));
    }
    void TearDown() override {
        platform::CoUninitialize();
        MachineTest::TearDown();
    }
    // The file's text is viewed as bytes without a copy; no reason string is asked for, so a
    // failure shows only as an empty result.
    std::optional<ShellLinkData> ReadBack(const std::wstring& path) const {
        const std::string text = readFile(path);
        const auto* first = reinterpret_cast<const std::byte*>(text.data());
        return ReadShellLink(std::span(first, text.size()));
    }
};

TEST_F(ShellLinkSaveTest, SavesTheLinkReplacingAnEarlierFileAndRecordsTheTargetsAttributes) {
    // The target gets a known attribute, and a 500-byte file already sits at the link's path, so
    // reading back shows both the recorded attributes and that the save replaced the earlier file.
    writeFile(L"C:\\Tools\\Tool.exe", "program");
    ASSERT_TRUE(platform::SetFileAttributesW(L"C:\\Tools\\Tool.exe", platform::FILE_ATTRIBUTE_ARCHIVE));
    writeFile(L"C:\\Links\\Tool.lnk", std::string(500, 'x'));

    platform::ShellLink link;
    ASSERT_EQ(link.SetPath(L"C:\\Tools\\Tool.exe"), platform::S_OK);
    ASSERT_EQ(link.SetWorkingDirectory(L"C:\\Tools"), platform::S_OK);
    ASSERT_EQ(link.Save(L"C:\\Links\\Tool.lnk"), platform::S_OK);

    const auto read = ReadBack(L"C:\\Links\\Tool.lnk");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->target, L"C:\\Tools\\Tool.exe");
    SKIP_UNDER_WINE("IShellLinkW saves its texts with the terminating null counted and the target's attributes "
                    "as 0");
    EXPECT_EQ(read->workingDirectory, L"C:\\Tools");
    EXPECT_EQ(read->targetAttributes, platform::FILE_ATTRIBUTE_ARCHIVE);
}

TEST_F(ShellLinkSaveTest, RefusesWhatItCannotWriteAndLeavesNoHalfWrittenFile) {
    platform::ShellLink link;
    EXPECT_EQ(link.SetPath(nullptr), platform::E_INVALIDARG);
    // MAX_PATH characters leave no room for the terminating null, so the path is refused.
    EXPECT_EQ(link.SetPath(std::wstring(platform::MAX_PATH, L'a').c_str()), platform::E_INVALIDARG);
    ASSERT_EQ(link.SetPath(L"C:\\Tools\\Tool.exe"), platform::S_OK);

    EXPECT_EQ(link.Save(L"C:\\No such folder\\Tool.lnk"), platform::HRESULT_FROM_WIN32(platform::ERROR_PATH_NOT_FOUND));

    // Creating a file in C:\Links makes the folder exist, so the next failure comes from the
    // injected write fault and not from a missing path.
    writeFile(L"C:\\Links\\keep.txt", "");
    // An injected ERROR_DISK_FULL makes a file write fail partway through Save.
    platform::faults::Add({platform::faults::Operation::FileWrite, 1, platform::ERROR_DISK_FULL, {}});
    EXPECT_EQ(link.Save(L"C:\\Links\\Tool.lnk"), platform::HRESULT_FROM_WIN32(platform::ERROR_DISK_FULL));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_DISK_FULL);
    // Nothing must remain at the link's path after the failed save.
    EXPECT_EQ(platform::GetFileAttributesW(L"C:\\Links\\Tool.lnk"), platform::INVALID_FILE_ATTRIBUTES);
}

}  // namespace
