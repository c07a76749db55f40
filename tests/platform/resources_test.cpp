// Resources of files and of the running program: finding by type, name and
// language, string bundles, version information, stamping.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/error.h"
#include "platform/faults.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "tests/support/bytes.h"
#include "tests/support/loaded_module.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"
#include "tools/resstamp/lib/res_writer.h"
#include "tools/resstamp/lib/version_builder.h"

namespace {

using testing_support::BytesOf;

using platform::HMODULE;
using platform::HRSRC;
using platform::ResourceName;

// Widens nothing: each byte becomes one char, so resource payloads stamped from ASCII text can be
// compared with string literals.
std::string Text(std::span<const std::byte> bytes) {
    std::string text;
    for (auto b : bytes) text.push_back(static_cast<char>(b));
    return text;
}

using Loaded = testing_support::LoadedModule;

// Fixture that stamps resource entries onto a placeholder program file on the test machine and
// offers a switch for the user's language setting.
class ResourcesTest : public testing_support::MachineTest {
protected:
    // A program file at path that carries the entries.
    void Stamp(const std::wstring& path, const std::vector<resbuilder::ResEntry>& entries) const {
        writeFile(path, "PROGRAM BYTES");
        // ASSERT inside a void helper only returns from Stamp; the calling test keeps running, and
        // a later null module check catches the failure.
        ASSERT_TRUE(attachResources(path, resbuilder::WriteRes(entries)));
    }

    // Takes the language as hexadecimal text, as in "0x0407".
    static void SetUserLanguage(const char* langid) { ASSERT_TRUE(setSetting("user.langid", langid)); }

    const std::wstring program_ = L"C:\\Programs\\Sample.exe";
};

TEST_F(ResourcesTest, FindsAndHandsOutResourcesOfAFile) {
    Stamp(program_, {{platform::RT_RCDATA, 7, 0x0409, BytesOf("seven")},
                     {260, 134, 0, BytesOf("package bytes")}});
    Loaded module(program_);
    ASSERT_NE(module.get(), nullptr);

    // LANG_NEUTRAL finds the entry stamped with language 0.
    const HRSRC found = platform::FindResourceExW(module.get(), 260, 134, platform::LANG_NEUTRAL);
    ASSERT_NE(found, nullptr);
    // 13 is the length of "package bytes", with no terminator added.
    EXPECT_EQ(platform::SizeofResource(module.get(), found), 13u);
    const auto bytes = platform::ResourceBytes(module.get(), found);
    EXPECT_EQ(Text(bytes), "package bytes");
    // LoadResource hands out the same address as ResourceBytes, so neither copies the data.
    EXPECT_EQ(platform::LoadResource(module.get(), found), bytes.data());

    // FindResourceW takes the name before the type, the reverse of FindResourceExW, and without a
    // language still finds the 0x0409 entry.
    EXPECT_EQ(Text(platform::ResourceBytes(module.get(), platform::FindResourceW(module.get(), 7, platform::RT_RCDATA))),
              "seven");

    wchar_t name[platform::MAX_PATH];
    const platform::DWORD length = platform::GetModuleFileNameW(module.get(), name, platform::MAX_PATH);
    // The returned length excludes the terminator, so the string is built from exactly length
    // characters.
    EXPECT_EQ(std::wstring(name, length), program_);
}

TEST_F(ResourcesTest, FindingFailsWithTheSystemsErrors) {
    Stamp(program_, {{platform::RT_RCDATA, 7, 0x0409, BytesOf("seven")}});
    Loaded module(program_);
    ASSERT_NE(module.get(), nullptr);
    struct Case {
        ResourceName type;
        ResourceName name;
        platform::LANGID language;
        platform::DWORD error;
    };
    // Each case misses at a different level (type, then name, then language), and the error code
    // tells which level failed.
    for (const Case& c : {Case{platform::RT_DIALOG, 7, 0x0409, platform::ERROR_RESOURCE_TYPE_NOT_FOUND},
                          Case{platform::RT_RCDATA, 8, 0x0409, platform::ERROR_RESOURCE_NAME_NOT_FOUND},
                          Case{platform::RT_RCDATA, 7, 0x0407, platform::ERROR_RESOURCE_LANG_NOT_FOUND}}) {
        // Cleared first so a stale error from an earlier call cannot satisfy the check.
        platform::SetLastError(0);
        EXPECT_EQ(platform::FindResourceExW(module.get(), c.type, c.name, c.language), nullptr);
        EXPECT_EQ(platform::GetLastError(), c.error);
    }
}

TEST_F(ResourcesTest, FilesWithoutResourcesAndMissingFiles) {
    // A program that carries no resources: the test library, which has no
    // resource section (the system opens only program images as modules).
    writeFile(L"C:\\Programs\\Plain.exe", "");
    // Replaces the empty placeholder with a real library image, since the module is opened from
    // this copy.
    std::filesystem::copy_file(CARPENTIX_TEST_MODULE, host(L"C:\\Programs\\Plain.exe"),
                               std::filesystem::copy_options::overwrite_existing);
    Loaded plain(L"C:\\Programs\\Plain.exe");
    ASSERT_NE(plain.get(), nullptr);
    EXPECT_EQ(platform::FindResourceExW(plain.get(), platform::RT_RCDATA, 1, 0), nullptr);
    // With no resource section at all the error is DATA_NOT_FOUND, not TYPE_NOT_FOUND as for a
    // file that has resources but lacks the type.
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_RESOURCE_DATA_NOT_FOUND);

    Loaded missing(L"C:\\Programs\\Missing.exe");
    EXPECT_EQ(missing.get(), nullptr);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILE_NOT_FOUND);

    // Only the data-file modes are offered through this call.
    EXPECT_EQ(platform::LoadLibraryExW(L"C:\\Programs\\Plain.exe", nullptr, 0), nullptr);
    // Flags of 0 ask for a normal load, which this call refuses.
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_PARAMETER);
}

TEST_F(ResourcesTest, FreedModulesAndForeignResourcesAreRefused) {
    Stamp(program_, {{platform::RT_RCDATA, 1, 0, BytesOf("one")}});
    Stamp(L"C:\\Programs\\Other.exe", {{platform::RT_RCDATA, 1, 0, BytesOf("other")}});
    Loaded other(L"C:\\Programs\\Other.exe");
    const HRSRC foreign = platform::FindResourceExW(other.get(), platform::RT_RCDATA, 1, 0);
    ASSERT_NE(foreign, nullptr);

    // Loaded directly rather than through Loaded so the test can free the handle itself, twice.
    HMODULE module = platform::LoadLibraryExW(program_.c_str(), nullptr, platform::LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_NE(module, nullptr);
    // A resource handle found in another module gives size 0 and no bytes rather than that
    // module's data.
    EXPECT_EQ(platform::SizeofResource(module, foreign), 0u);
    EXPECT_TRUE(platform::ResourceBytes(module, foreign).empty());

    EXPECT_TRUE(platform::FreeLibrary(module));
    // After the first free the handle is no longer valid, so a second free fails.
    EXPECT_FALSE(platform::FreeLibrary(module));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
    EXPECT_EQ(platform::FindResourceExW(module, platform::RT_RCDATA, 1, 0), nullptr);
    EXPECT_FALSE(platform::FreeLibrary(nullptr));
}

TEST_F(ResourcesTest, TextNamesCompareWithoutCaseAndNumberTextsNameNumbers) {
    Stamp(program_, {{ResourceName(std::wstring_view(L"BANNER")), ResourceName(std::wstring_view(L"LOGO")), 0, BytesOf("a")},
                     {platform::RT_RCDATA, 12, 0, BytesOf("b")}});
    Loaded module(program_);
    const ResourceName type(std::wstring_view(L"Banner"));
    // Both type and name match here despite differing case.
    EXPECT_NE(platform::FindResourceExW(module.get(), type, ResourceName(std::wstring_view(L"logo")), 0), nullptr);
    // "#10" names the number 10, which is RT_RCDATA, and "#12" the name 12.
    EXPECT_NE(platform::FindResourceExW(module.get(), ResourceName(std::wstring_view(L"#10")),
                                        ResourceName(std::wstring_view(L"#12")), 0),
              nullptr);
    // A text name never matches a number, nor the reverse.
    EXPECT_EQ(platform::FindResourceExW(module.get(), platform::RT_RCDATA, ResourceName(std::wstring_view(L"12")), 0),
              nullptr);
}

// present lists the languages stamped, in that order; chosen is the one a neutral lookup is
// expected to return.
struct LanguageCase {
    const char* what;
    std::vector<platform::LANGID> present;
    platform::LANGID chosen;
};

class ResourceLanguage : public ResourcesTest, public ::testing::WithParamInterface<LanguageCase> {};

// The user is German (0x0407); each variant's data is its language.
TEST_P(ResourceLanguage, NeutralTakesNeutralThenUserThenEnglishThenFirst) {
    SKIP_UNLESS_SETTINGS_ARE_OWN();
    SetUserLanguage("0x0407");
    std::vector<resbuilder::ResEntry> entries;
    // Each variant's data is its language in decimal text, so 0x0407 is stored as "1031" and
    // compared the same way below.
    for (auto language : GetParam().present) {
        entries.push_back({platform::RT_DIALOG, 102, language, BytesOf(std::to_string(language))});
    }
    Stamp(program_, entries);
    Loaded module(program_);
    const HRSRC found = platform::FindResourceExW(module.get(), platform::RT_DIALOG, 102, platform::LANG_NEUTRAL);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Text(platform::ResourceBytes(module.get(), found)), std::to_string(GetParam().chosen));
}

INSTANTIATE_TEST_SUITE_P(
    Choice, ResourceLanguage,
    ::testing::Values(LanguageCase{"neutral", {0x0407, 0x0409, 0x0000}, 0x0000},
                      LanguageCase{"user", {0x040c, 0x0407, 0x0409}, 0x0407},
                      LanguageCase{"english", {0x040c, 0x0409}, 0x0409},
                      LanguageCase{"first", {0x0410, 0x040c}, 0x0410},
                      LanguageCase{"sublanguage_is_not_the_user", {0x0c07, 0x0410}, 0x0c07}),
    [](const auto& testCase) { return std::string(testCase.param.what); });

// Strings are stored in bundles of 16 ids: id 40 lives in bundle 40 / 16 + 1 = 3, and ids 0 and 15
// share bundle 1.
class StringBundles : public ResourcesTest {
protected:
    void SetUp() override {
        ResourcesTest::SetUp();
        auto entries = resbuilder::StringTable(
            {{0, L"zero"}, {15, L"fifteen"}, {16, L"sixteen"}, {18, L""}, {40, L"smile \U0001F600"}}, 0x0409);
        // Bundle 9 (ids 128..143) claims a text longer than its data.
        entries.push_back({platform::RT_STRING, 9, 0x0409, {std::byte{0x40}, std::byte{0}, std::byte{'a'}}});
        Stamp(program_, entries);
        // Opened directly as a data file so TearDown can free it after each test.
        module_ = platform::LoadLibraryExW(program_.c_str(), nullptr, platform::LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override {
        platform::FreeLibrary(module_);
        ResourcesTest::TearDown();
    }
    HMODULE module_ = nullptr;
};

TEST_F(StringBundles, IdsFindTheirBundleAndEntry) {
    struct Case {
        platform::UINT id;
        std::wstring text;
    };
    // 17 is absent from a present bundle, 18 is stored empty, 100 falls in an absent bundle, 128
    // in the malformed bundle 9 and 0x10000 beyond the id range; all yield empty text.
    for (const Case& c : {Case{0, L"zero"}, Case{15, L"fifteen"}, Case{16, L"sixteen"}, Case{17, L""},
                          Case{18, L""}, Case{1, L""}, Case{40, L"smile \U0001F600"}, Case{100, L""},
                          Case{128, L""}, Case{0x10000, L""}}) {
        EXPECT_EQ(platform::LoadStringText(module_, c.id), c.text) << c.id;
        // Prefilled so an empty result proves the call wrote a terminator.
        wchar_t buffer[64] = L"junk";
        EXPECT_EQ(platform::LoadStringW(module_, c.id, buffer, 64), static_cast<int>(c.text.size())) << c.id;
        EXPECT_EQ(std::wstring(buffer), c.text) << c.id;
    }
}

TEST_F(StringBundles, AbsentBundleSetsTheLastError) {
    wchar_t buffer[8];
    platform::SetLastError(0);
    EXPECT_EQ(platform::LoadStringW(module_, 100, buffer, 8), 0);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST_F(StringBundles, CopiesAreCutAndTerminated) {
    wchar_t buffer[4];
    // A 4-character buffer holds 3 characters plus the terminator, and the return counts only the
    // characters.
    EXPECT_EQ(platform::LoadStringW(module_, 15, buffer, 4), 3);
    EXPECT_EQ(std::wstring(buffer), L"fif");
    // A 1-character buffer holds only the terminator, so nothing is copied and 0 is returned.
    EXPECT_EQ(platform::LoadStringW(module_, 15, buffer, 1), 0);
    EXPECT_EQ(buffer[0], L'\0');
}

TEST_F(StringBundles, ZeroBufferMaxHandsOutTheTextInPlace) {
    const wchar_t* text = nullptr;
    // With a maximum of 0 the buffer receives a pointer into the resource instead of a copy; the
    // text is not terminated there, so it is read with its length.
    const int length = platform::LoadStringW(module_, 16, reinterpret_cast<wchar_t*>(&text), 0);
    ASSERT_EQ(length, 7);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::wstring(text, 7), L"sixteen");
    // The same text stays where it was for as long as the module is loaded.
    const wchar_t* again = nullptr;
    platform::LoadStringW(module_, 16, reinterpret_cast<wchar_t*>(&again), 0);
    EXPECT_EQ(again, text);
}

TEST_F(ResourcesTest, VersionInformationOfAFile) {
    resbuilder::VersionDescription described;
    described.fileVersion = 0x0007000A00100001;
    described.stringTables = {{L"040004b0", {{L"ProductName", L"Carpentix"}}}};
    described.translations = {{0x0400, 1200}};
    const auto version = resbuilder::BuildVersionResource(described);
    Stamp(program_, {{platform::RT_RCDATA, 1, 0, BytesOf("x")}, {platform::RT_VERSION, 1, 0x0409, version}});

    // Preset to a non-zero value to show the call writes 0 into it.
    platform::DWORD handle = 99;
    const platform::DWORD size = platform::GetFileVersionInfoSizeW(program_.c_str(), &handle);
    EXPECT_EQ(handle, 0u);
    // Room for the block at least: the system may ask for more (space it
    // keeps for conversions of the texts).
    ASSERT_GE(size, version.size());
    std::vector<std::byte> data(size);
    ASSERT_TRUE(platform::GetFileVersionInfoW(program_.c_str(), 0, size, data.data()));
    std::span<const std::byte> value;
    platform::UINT length = 0;
    ASSERT_TRUE(platform::VerQueryValueW(data, L"\\StringFileInfo\\040004b0\\ProductName", &value, &length));
    // The value includes its terminator, so the expected string is "Carpentix" plus a trailing
    // L'\0', 10 characters.
    EXPECT_EQ(platform::Utf16LeBytesToWide(value), std::wstring(L"Carpentix", 10));

    // A short buffer gets the beginning; queries then stay inside it.
    std::vector<std::byte> part(40);
    // Only the first 40 bytes of the block are copied into part.
    ASSERT_TRUE(platform::GetFileVersionInfoW(program_.c_str(), 0, 40, part.data()));
    EXPECT_FALSE(platform::VerQueryValueW(part, L"\\", &value, &length));
}

TEST_F(ResourcesTest, VersionInformationMissing) {
    Stamp(program_, {{platform::RT_RCDATA, 1, 0, BytesOf("x")}});
    writeFile(L"C:\\Programs\\Plain.exe", "plain");
    struct Case {
        std::wstring path;
        platform::DWORD error;
    };
    const auto check = [](const Case& c) {
        platform::SetLastError(0);
        // A null handle pointer is accepted.
        EXPECT_EQ(platform::GetFileVersionInfoSizeW(c.path.c_str(), nullptr), 0u);
        EXPECT_EQ(platform::GetLastError(), c.error) << platform::WideToUtf8(c.path);
        std::byte data[64];
        EXPECT_FALSE(platform::GetFileVersionInfoW(c.path.c_str(), 0, sizeof data, data));
    };
    // The plain file has no resources at all, so the error is DATA_NOT_FOUND.
    check({L"C:\\Programs\\Plain.exe", platform::ERROR_RESOURCE_DATA_NOT_FOUND});
    check({L"C:\\Programs\\Missing.exe", platform::ERROR_FILE_NOT_FOUND});
    SKIP_UNDER_WINE("GetFileVersionInfoSizeW reports ERROR_RESOURCE_DATA_NOT_FOUND for an image whose resources "
                    "have no version");
    // The program carries resources but none of the version type.
    check({program_, platform::ERROR_RESOURCE_TYPE_NOT_FOUND});
}

TEST_F(ResourcesTest, InjectedFaultFailsTheChosenFind) {
    Stamp(program_, {{platform::RT_RCDATA, 1, 0, BytesOf("x")}});
    Loaded module(program_);
    // The rule fails the second resource find with the given error; the empty path matches any
    // file.
    platform::faults::Add({platform::faults::Operation::ResourceFind, 2, platform::ERROR_NOT_ENOUGH_MEMORY, {}});
    EXPECT_NE(platform::FindResourceExW(module.get(), platform::RT_RCDATA, 1, 0), nullptr);
    EXPECT_EQ(platform::FindResourceExW(module.get(), platform::RT_RCDATA, 1, 0), nullptr);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_NOT_ENOUGH_MEMORY);
    // After the failed call, finds succeed again.
    EXPECT_NE(platform::FindResourceExW(module.get(), platform::RT_RCDATA, 1, 0), nullptr);

    // A rule for another file leaves this one alone.
    platform::faults::Add({platform::faults::Operation::ResourceFind, 0, platform::ERROR_NOT_ENOUGH_MEMORY,
                           L"C:\\Other"});
    EXPECT_NE(platform::FindResourceExW(module.get(), platform::RT_RCDATA, 1, 0), nullptr);
}

TEST_F(ResourcesTest, TheRunningProgramsPath) {
    wchar_t name[1024];
    const platform::DWORD length = platform::GetModuleFileNameW(nullptr, name, 1024);
    ASSERT_GT(length, 3u);
    const std::wstring path(name, length);
    // The test program lies outside the machine's drives.
    EXPECT_EQ(path.substr(0, 3), L"Z:\\");
    // A Windows build names its program file with ".exe".
    EXPECT_TRUE(path.ends_with(L"platform_tests") || path.ends_with(L"platform_tests.exe"))
        << platform::WideToUtf8(path);

    wchar_t cut[8];
    platform::SetLastError(0);
    // An 8-character buffer returns 8 and reports the shortfall through the last error.
    EXPECT_EQ(platform::GetModuleFileNameW(nullptr, cut, 8), 8u);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_INSUFFICIENT_BUFFER);
    // The cut copy holds 7 characters of the path plus the terminator.
    EXPECT_EQ(std::wstring(cut), path.substr(0, 7));
}

}  // namespace
