// Reading version resources: the installer's own (carried by this test
// program) and those of files stamped with resources made here.

#include "app/version_info.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/languages.h"
#include "tests/support/machine_fixture.h"
#include "tools/resstamp/lib/res_writer.h"
#include "tools/resstamp/lib/version_builder.h"

namespace {

using resbuilder::VersionDescription;

// Code page values used in translation entries; the tests below show that only entries with
// kUnicode become translation keys, while a kWestern entry is skipped.
constexpr std::uint16_t kUnicode = 1200;
constexpr std::uint16_t kWestern = 1252;

class OwnVersionInfoTest : public testing_support::MachineTest {};

TEST_F(OwnVersionInfoTest, ReadsTheInstallersResource) {
    const app::VersionInfo own;
    ASSERT_TRUE(own.HasFixedPart());
    EXPECT_EQ(own.FileVersion(), 0x0002000400010001ull);
    EXPECT_EQ(own.TranslationKeys(), std::vector<std::wstring>{L"040004b0"});
    EXPECT_EQ(own.ProductName(), L"Install");
    EXPECT_EQ(own.ProductVersion(), L"2.04a");
    EXPECT_EQ(own.String(L"CompanyName"), L"Quillon");
    EXPECT_EQ(own.String(L"OriginalFilename"), L"InstallCarpentix7.10p.exe");
    EXPECT_FALSE(own.String(L"LegalCopyright").empty());
    EXPECT_EQ(own.String(L"NoSuchString"), L"");
    // The product name and version are joined by one space: "Install" and "2.04a" give "Install
    // 2.04a".
    EXPECT_EQ(own.DisplayNameWithVersion(), L"Install 2.04a");
}

TEST_F(OwnVersionInfoTest, ApplicationIdentityComesFromTheResource) {
    EXPECT_EQ(app::ApplicationIdentity(), L"Carpentix7");
    // Both calls give the same address, so ApplicationIdentity hands back a reference to one
    // stored value rather than building a new string each time.
    EXPECT_EQ(&app::ApplicationIdentity(), &app::ApplicationIdentity());
}

class VersionInfoTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // Every case reads under an English user locale.
        SKIP_UNLESS_SETTINGS_ARE_OWN();
        ASSERT_TRUE(testing_support::MachineTest::setSetting("user.lcid", "0x0409"));
        ASSERT_TRUE(testing_support::MachineTest::setSetting("user.langid", "0x0409"));
        // The user locale and the application language are both English here; each case that needs
        // another language sets it itself before reading.
        app::SetLanguage(app::kEnglish);
    }

    // A program file carrying the version resource of described.
    std::wstring Program(const VersionDescription& described, const std::wstring& path = L"C:\\Programs\\Carpentix.exe") {
        // Each call rewrites the file at path, so calling again with the same path replaces the
        // earlier resource (see the last test). EXPECT_TRUE is used because ASSERT_TRUE can only
        // be used in functions returning void.
        writeFile(path, "MZ not really a program");
        const std::vector<std::byte> res = resbuilder::WriteRes(
            {{platform::RT_VERSION, 1, 0x0409, resbuilder::BuildVersionResource(described)}});
        EXPECT_TRUE(attachResources(path, res));
        return path;
    }

    static VersionDescription Product(std::wstring name, std::wstring version, std::uint32_t flagsMask = 0x3F,
                               std::uint32_t flags = 0) {
        VersionDescription described;
        described.fileVersion = 0x0007000B00020003ull;
        described.productVersion = described.fileVersion;
        described.flagsMask = flagsMask;
        described.flags = flags;
        described.stringTables = {{L"040c04b0", {{L"ProductName", name}, {L"ProductVersion", version}}}};
        described.translations = {{0x040c, kUnicode}};
        return described;
    }
};

TEST_F(VersionInfoTest, DisplayNameWithVersionFollowsTheFlags) {
    struct Case {
        const char* what;
        VersionDescription described;
        int language;
        std::wstring expected;
    };
    // Traced from the cases: flag 0x1 adds " – Debug", 0x8 adds " – Private", and 0x2 turns every
    // "bêta" into "beta" unless the reading language is French. Only flags inside the mask count,
    // so mask 0x1 with flags 0xB keeps just 0x1, which gives Debug with "bêta" left as it is. An
    // empty version leaves the name alone, without a trailing space.
    const Case cases[] = {
        {"shipped product", Product(L"Carpentix", L"7.10p"), app::kEnglish, L"Carpentix 7.10p"},
        {"beta read in English", Product(L"Carpentix", L"7.11 b\u00eata", 0x3F, 0x2), app::kEnglish,
         L"Carpentix 7.11 beta"},
        {"beta read in French", Product(L"Carpentix", L"7.11 b\u00eata", 0x3F, 0x2), app::kFrench,
         L"Carpentix 7.11 b\u00eata"},
        {"every occurrence", Product(L"Carpentix b\u00eata", L"7.11 b\u00eata", 0x3F, 0x2), app::kGerman,
         L"Carpentix beta 7.11 beta"},
        {"no pre-release flag", Product(L"Carpentix", L"7.11 b\u00eata"), app::kEnglish, L"Carpentix 7.11 b\u00eata"},
        {"private and debug", Product(L"Carpentix", L"7.10p", 0x3F, 0x9), app::kEnglish,
         L"Carpentix 7.10p \u2013 Private \u2013 Debug"},
        {"private only", Product(L"Carpentix", L"7.10p", 0x3F, 0x8), app::kFrench, L"Carpentix 7.10p \u2013 Private"},
        {"every flag", Product(L"Carpentix", L"7.11 b\u00eata", 0x3F, 0xF), app::kEnglish,
         L"Carpentix 7.11 beta \u2013 Private \u2013 Debug"},
        {"flags masked away", Product(L"Carpentix", L"7.11 b\u00eata", 0x0, 0xF), app::kEnglish,
         L"Carpentix 7.11 b\u00eata"},
        {"partly masked", Product(L"Carpentix", L"7.11 b\u00eata", 0x1, 0xB), app::kEnglish,
         L"Carpentix 7.11 b\u00eata \u2013 Debug"},
        {"no version", Product(L"Carpentix", L""), app::kEnglish, L"Carpentix"},
    };
    for (const Case& c : cases) {
        app::SetLanguage(c.language);
        const app::VersionInfo info(Program(c.described));
        EXPECT_EQ(info.DisplayNameWithVersion(), c.expected) << c.what;
        // DisplayName is the plain ProductName, the first string of the only table, and no flag
        // changes it.
        EXPECT_EQ(info.DisplayName(), c.described.stringTables[0].strings[0].second) << c.what;
    }
}

TEST_F(VersionInfoTest, OnlyUnicodeTranslationsAreReadInTableOrder) {
    VersionDescription described = Product(L"Carpentix", L"7.10p");
    described.stringTables = {
        {L"040904e4", {{L"ProductName", L"Western"}}},
        {L"040c04b0", {{L"ProductName", L"Carpentix fran\u00e7ais"}}},
        {L"040904b0", {{L"ProductName", L"Carpentix English"}}},
    };
    // The kWestern entry is dropped and the other two keep the order of the translation list.
    // ProductName then comes from the first kept key, so the French string wins over the English
    // one.
    described.translations = {{0x0409, kWestern}, {0x040c, kUnicode}, {0x0409, kUnicode}};
    const app::VersionInfo info(Program(described));
    EXPECT_EQ(info.TranslationKeys(), (std::vector<std::wstring>{L"040c04b0", L"040904b0"}));
    EXPECT_EQ(info.ProductName(), L"Carpentix fran\u00e7ais");
}

TEST_F(VersionInfoTest, WesternCodePageOnlyGivesNoStringsButAVersion) {
    VersionDescription described = Product(L"Carpentix", L"7.10p");
    described.stringTables = {{L"040904e4", {{L"ProductName", L"Carpentix"}, {L"ProductVersion", L"7.10p"}}}};
    described.translations = {{0x0409, kWestern}};
    // With no Unicode translation there is no key, so every string reads empty, but the fixed part
    // still gives the file version.
    const app::VersionInfo info(Program(described));
    EXPECT_TRUE(info.TranslationKeys().empty());
    EXPECT_EQ(info.ProductName(), L"");
    EXPECT_EQ(info.ProductVersion(), L"");
    EXPECT_EQ(info.DisplayNameWithVersion(), L"");
    EXPECT_EQ(info.FileVersion(), 0x0007000B00020003ull);
}

TEST_F(VersionInfoTest, ResourceWithoutFixedPartHasVersionZero) {
    VersionDescription described = Product(L"Carpentix", L"7.11 b\u00eata", 0x3F, 0xF);
    described.withFixedPart = false;
    // Without a fixed part there is nothing to take flags from: all four flags are set, yet the
    // name shows "bêta" unchanged and gets no suffix.
    const app::VersionInfo info(Program(described));
    EXPECT_FALSE(info.HasFixedPart());
    EXPECT_EQ(info.FileVersion(), 0u);
    EXPECT_EQ(info.DisplayNameWithVersion(), L"Carpentix 7.11 b\u00eata");
}

TEST_F(VersionInfoTest, FilesWithoutVersionInformationAreEmpty) {
    writeFile(L"C:\\Programs\\Plain.exe", "MZ plain");
    VersionDescription noTranslation = Product(L"Carpentix", L"7.10p");
    noTranslation.translations.clear();
    const std::wstring withoutTranslation = Program(noTranslation, L"C:\\Programs\\NoTranslation.exe");

    struct Case {
        const char* what;
        std::wstring path;
        bool fixedPart;
    };
    // A plain file, a missing file or a missing drive each give an empty reading rather than a
    // failure. A resource without translations still has its fixed part, but it has no strings.
    const Case cases[] = {
        {"plain file", L"C:\\Programs\\Plain.exe", false},
        {"missing file", L"C:\\Programs\\Missing.exe", false},
        {"missing drive", L"Q:\\Carpentix.exe", false},
        {"no translation table", withoutTranslation, true},
    };
    for (const Case& c : cases) {
        const app::VersionInfo info(c.path);
        EXPECT_EQ(info.HasFixedPart(), c.fixedPart) << c.what;
        EXPECT_EQ(info.FileVersion(), c.fixedPart ? 0x0007000B00020003ull : 0u) << c.what;
        EXPECT_EQ(info.ProductName(), L"") << c.what;
        EXPECT_EQ(info.DisplayNameWithVersion(), L"") << c.what;
    }
}

TEST_F(VersionInfoTest, CopyKeepsTheFilesDataAfterTheOriginalIsGone) {
    std::optional<app::VersionInfo> original;
    original.emplace(Program(Product(L"Carpentix", L"7.10p")));
    // The copy and the move are both taken before the optional destroys the original, and both
    // must still read the name afterwards.
    const app::VersionInfo copy = *original;
    app::VersionInfo moved = std::move(*original);
    original.reset();
    EXPECT_EQ(copy.DisplayNameWithVersion(), L"Carpentix 7.10p");
    EXPECT_EQ(moved.DisplayNameWithVersion(), L"Carpentix 7.10p");
}

TEST_F(VersionInfoTest, FileCanChangeUnderneathWithoutAffectingAnEarlierReading) {
    const std::wstring path = Program(Product(L"Carpentix", L"7.10p"));
    const app::VersionInfo before(path);
    // The file is rewritten between the two readings. The earlier object keeps "7.10p", so the
    // data is taken when the object is constructed.
    Program(Product(L"Carpentix", L"7.12"), path);
    const app::VersionInfo after(path);
    EXPECT_EQ(before.ProductVersion(), L"7.10p");
    EXPECT_EQ(after.ProductVersion(), L"7.12");
}

}  // namespace
