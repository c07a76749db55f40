// The decisions of the Windows layer's path walk (platform/win32/path_walk.h)
// on their own: which reparse points a change may not pass, which elements
// of a path it opens, and when an opened element is not where it was looked
// for. They need no system, so they run in every build; the walk itself is
// held to the contract with real links in links_test.cpp.

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/text.h"
#include "platform/types.h"
#include "platform/win32/path_walk_rules.h"

namespace {

using platform::DWORD;
using platform::WideToUtf8;
namespace walk = platform::win32::walk;

constexpr DWORD kReparsePoint = 0x00000400;
constexpr DWORD kDirectory = 0x00000010;

struct TagCase {
    const char* name;
    DWORD attributes;
    DWORD tag;
    bool refused;
};

inline std::ostream& operator<<(std::ostream& out, const TagCase& value) { return out << value.name; }

class LeadsElsewhereTest : public ::testing::TestWithParam<TagCase> {};

TEST_P(LeadsElsewhereTest, OnlyNameSurrogatesAreRefused) {
    EXPECT_EQ(walk::LeadsElsewhere(GetParam().attributes, GetParam().tag), GetParam().refused);
}

// The tags as the system's documentation gives them.
INSTANTIATE_TEST_SUITE_P(
    Tags, LeadsElsewhereTest,
    ::testing::Values(TagCase{"Junction", kReparsePoint | kDirectory, 0xA0000003, true},
                      TagCase{"SymbolicLink", kReparsePoint, 0xA000000C, true},
                      TagCase{"FolderSymbolicLink", kReparsePoint | kDirectory, 0xA000000C, true},
                      TagCase{"AppExecutionAlias", kReparsePoint, 0x8000001B, false},
                      TagCase{"CloudPlaceholder", kReparsePoint, 0x9000001A, false},
                      TagCase{"CloudFolder", kReparsePoint | kDirectory, 0x9000701A, false},
                      TagCase{"Deduplicated", kReparsePoint, 0x80000013, false},
                      TagCase{"UnixSocket", kReparsePoint, 0x80000023, false},
                      TagCase{"PlainFolder", kDirectory, 0, false},
                      // A tag means nothing without the attribute that says there is one.
                      TagCase{"TagWithoutReparsePoint", kDirectory, 0xA0000003, false}),
    [](const auto& test) { return std::string(test.param.name); });

struct SplitCase {
    const char* name;
    std::wstring full;
    std::optional<std::wstring> root;  // nullopt: not walked at all
    std::vector<std::wstring> names;
};

inline std::ostream& operator<<(std::ostream& out, const SplitCase& value) { return out << value.name; }

class SplitForWalkTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitForWalkTest, RootAndNamesBelowIt) {
    const SplitCase& c = GetParam();
    const auto elements = walk::SplitForWalk(c.full);
    ASSERT_EQ(elements.has_value(), c.root.has_value()) << WideToUtf8(c.full);
    if (!elements) return;
    EXPECT_EQ(elements->root, *c.root);
    EXPECT_EQ(elements->names, c.names);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, SplitForWalkTest,
    ::testing::Values(
        SplitCase{"Drive", L"C:\\ProgramData\\Quillon\\log.txt", L"C:\\", {L"ProgramData", L"Quillon", L"log.txt"}},
        SplitCase{"DriveRoot", L"c:\\", L"c:\\", {}},
        SplitCase{"TrailingBackslash", L"C:\\Data\\Sub\\", L"C:\\", {L"Data", L"Sub"}},
        SplitCase{"LongForm", L"\\\\?\\C:\\Data\\f.txt", L"\\\\?\\C:\\", {L"Data", L"f.txt"}},
        SplitCase{"Share", L"\\\\server\\share\\Data\\f.txt", L"\\\\server\\share\\", {L"Data", L"f.txt"}},
        SplitCase{"LongFormShare", L"\\\\?\\UNC\\server\\share\\f.txt", L"\\\\?\\UNC\\server\\share\\", {L"f.txt"}},
        SplitCase{"ShareWithoutName", L"\\\\server\\", std::nullopt, {}},
        SplitCase{"Device", L"\\\\.\\NUL", std::nullopt, {}},
        SplitCase{"VolumeName", L"\\\\?\\Volume{0b1c}\\Data", std::nullopt, {}},
        SplitCase{"NotFull", L"Data\\f.txt", std::nullopt, {}},
        // Only the long form keeps dots, and they would step out of a checked folder.
        SplitCase{"DotsInTheLongForm", L"\\\\?\\C:\\Data\\..\\Windows", std::nullopt, {}}),
    [](const auto& test) { return std::string(test.param.name); });

struct PlaceCase {
    const char* name;
    std::wstring folder;
    std::wstring entry;
    bool inside;
};

inline std::ostream& operator<<(std::ostream& out, const PlaceCase& value) { return out << value.name; }

class NamedDirectlyInTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(NamedDirectlyInTest, AnEntryLiesInItsFolderOnlyOneLevelDown) {
    EXPECT_EQ(walk::NamedDirectlyIn(GetParam().folder, GetParam().entry), GetParam().inside);
}

INSTANTIATE_TEST_SUITE_P(
    Names, NamedDirectlyInTest,
    ::testing::Values(PlaceCase{"InTheRoot", L"\\", L"\\ProgramData", true},
                      PlaceCase{"InAFolder", L"\\ProgramData", L"\\ProgramData\\Quillon", true},
                      PlaceCase{"OtherLetterCase", L"\\ProgramData", L"\\PROGRAMDATA\\Quillon", true},
                      PlaceCase{"FolderWithTrailingBackslash", L"\\server\\share\\", L"\\server\\share\\Data", true},
                      // Opened through a folder that became a junction to System32.
                      PlaceCase{"LedElsewhere", L"\\ProgramData\\Quillon", L"\\Windows\\System32\\log.txt", false},
                      PlaceCase{"NameThatOnlyStartsTheSame", L"\\ProgramData\\Quillon",
                                L"\\ProgramData\\Quillon2\\log.txt", false},
                      PlaceCase{"TwoLevelsDown", L"\\ProgramData", L"\\ProgramData\\Quillon\\log.txt", false},
                      PlaceCase{"TheFolderItself", L"\\ProgramData", L"\\ProgramData", false},
                      PlaceCase{"EmptyName", L"\\ProgramData", L"\\ProgramData\\", false}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
