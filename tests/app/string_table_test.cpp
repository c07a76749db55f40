// The installer's string table, manifest and icons as the installer carries
// them (this program is stamped with the same resources). The fallback of
// the texts depends on exactly which entries are "#", and the wizard inserts
// values into the texts, so both are checked here for every block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources.h"
#include "platform/types.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::LANGID;
using platform::WORD;

constexpr LANGID MakeLangId(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }

// The text ids every block holds.
const std::vector<unsigned>& TextIds() {
    static const std::vector<unsigned> ids = [] {
        std::vector<unsigned> result;
        for (unsigned id = 0; id <= 19; ++id) result.push_back(id);
        for (unsigned id = 100; id <= 127; ++id) {
            if (id != 116) result.push_back(id);
        }
        result.push_back(129);
        result.push_back(131);
        return result;
    }();
    return ids;
}

struct Block {
    const char* language;
    unsigned number;                    // text N is string 1000 * number + N
    LANGID tag;                         // language the block's strings are tagged with
    bool installerTexts;                // false: every entry is "#"
    std::set<unsigned> untranslated;    // the "#" entries of a block with installer texts
};

const std::vector<Block>& Blocks() {
    static const std::vector<Block> blocks = {
        {"French", 1, MakeLangId(0x0C, 1), true, {}},
        {"English", 2, MakeLangId(0x09, 1), true, {131}},
        {"German", 3, MakeLangId(0x07, 1), true, {131}},
        {"Spanish", 4, MakeLangId(0x0A, 3), true, {131}},
        {"Portuguese", 5, MakeLangId(0x16, 2), true, {131}},
        {"Italian", 6, MakeLangId(0x10, 1), true, {131}},
        {"Dutch", 7, MakeLangId(0x13, 1), false, {}},
        {"Danish", 8, MakeLangId(0x06, 1), false, {}},
        {"Turkish", 9, MakeLangId(0x1F, 1), true, {131}},
        {"Chinese", 10, MakeLangId(0x04, 2), false, {}},
        {"Bulgarian", 11, MakeLangId(0x02, 1), false, {}},
        {"Romanian", 12, MakeLangId(0x18, 1), true, {}},
        {"Czech", 13, MakeLangId(0x05, 1), true, {7}},
        {"Norwegian", 14, MakeLangId(0x14, 1), false, {}},
        {"Greek", 15, MakeLangId(0x08, 1), false, {}},
        {"Polish", 16, MakeLangId(0x15, 1), false, {}},
        {"Hebrew", 17, MakeLangId(0x0D, 1), false, {}},
        {"Vietnamese", 18, MakeLangId(0x2A, 1), false, {}},
        {"Japanese", 19, MakeLangId(0x11, 1), false, {}},
        {"Hungarian", 20, MakeLangId(0x0E, 1), true, {}},
        {"Serbian", 21, MakeLangId(0x1A, 2), false, {}},
    };
    return blocks;
}

constexpr unsigned kFrenchBlock = 1;
constexpr unsigned kEnglishBlock = 2;

std::wstring BlockText(unsigned block, unsigned id) { return platform::LoadStringText(nullptr, 1000 * block + id); }

std::string Trace(const Block& block, unsigned id) {
    return std::string(block.language) + " text " + std::to_string(id);
}

// What a text asks of the message formatter: its inserts (in whatever order
// the language puts them) and its line breaks. A translation must ask the
// same as the English.
struct Shape {
    std::vector<int> inserts;
    int lineBreaks = 0;
    bool stray = false;  // a "%" that is no insert (the formatter would eat it)
};

Shape ShapeOf(std::wstring_view text) {
    Shape shape;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'%') {
            if (i + 1 < text.size() && text[i + 1] >= L'1' && text[i + 1] <= L'9') {
                shape.inserts.push_back(text[i + 1] - L'0');
                ++i;
            } else {
                shape.stray = true;
            }
        } else if (text.substr(i, 2) == L"\r\n") {
            ++shape.lineBreaks;
            ++i;
        } else if (text[i] == L'\r' || text[i] == L'\n') {
            shape.stray = true;  // a lone CR or LF: a mistyped escape
        }
    }
    std::sort(shape.inserts.begin(), shape.inserts.end());
    return shape;
}

class StringTable : public testing_support::MachineTest {};

TEST_F(StringTable, EveryBlockHoldsEveryText) {
    for (const Block& block : Blocks()) {
        for (unsigned id : TextIds()) {
            SCOPED_TRACE(Trace(block, id));
            EXPECT_FALSE(BlockText(block.number, id).empty());
        }
    }
}

TEST_F(StringTable, UntranslatedEntriesAreExactlyTheExpectedOnes) {
    for (const Block& block : Blocks()) {
        SCOPED_TRACE(block.language);
        std::set<unsigned> untranslated;
        for (unsigned id : TextIds()) {
            if (BlockText(block.number, id) == L"#") untranslated.insert(id);
        }
        if (block.installerTexts) {
            EXPECT_EQ(untranslated, block.untranslated);
        } else {
            EXPECT_EQ(untranslated.size(), TextIds().size()) << "a block the installer never consults";
        }
    }
}

struct Wording {
    unsigned id;
    const wchar_t* english;
    const wchar_t* french;
};

// Exact English and French wordings: the blanks before "?" and ":", the
// double blanks of 115 and 129 and the no-break spaces of French 112 and 123
// are meant.
const Wording kWordings[] = {
    {0, L"Installer", L"Installeur"},
    {1, L"OK", L"OK"},
    {2, L"Cancel", L"Annuler"},
    {3, L"About '%1'", L"À propos de '%1'"},
    {4, L"Exit", L"Quitter"},
    {5, L"Back", L"Précédent"},
    {6, L"Next", L"Suivant"},
    {7, L"Install", L"Installer"},
    {8, L"Browse...", L"Parcourir..."},
    {9, L"Start menu", L"Menu Démarrer"},
    {10, L"Installation Folder Selection", L"Sélection du dossier d'installation"},
    {11, L"OK", L"OK"},
    {12, L"Failed", L"Échec"},
    {13, L"Uninstall %1", L"Désinstaller %1"},
    {14, L"Select Installation Langage", L"Sélectionnez la langue d'installation"},
    {15, L"Installation Method", L"Méthode d'installation"},
    {16, L"Quick Installation (Recommended)", L"Installation rapide (recommandée)"},
    {17, L"Advanced Installation", L"Installation personnalisée"},
    {18, L"%1 Examples", L"Exemples %1"},
    {19, L"Help", L"?"},
    {100, L"'%1' Installation.", L"Installation de '%1'."},
    {101, L"Update from '%1' to '%2'.", L"Mise à jour de '%1' vers '%2'."},
    {102, L"'%1' is already installed.", L"'%1' est déjà installé."},
    {103, L"A more recent Version (%1) is already installed.",
     L"Une version plus récente (%1) est déjà installée."},
    {104, L"Do you confirm Reinstallation ?", L"Souhaitez-vous vraiment effectuer une réinstallation ?"},
    {105, L"Click on '%1' to continue or on '%2' to exit Installation.",
     L"Cliquez sur '%1' pour continuer ou sur '%2' pour quitter l'installeur."},
    {106, L"Click on '%1' to continue.", L"Cliquez sur '%1' pour continuer."},
    {107, L"Click on '%1' to exit Installation.", L"Cliquez sur '%1' pour quitter l'installeur."},
    {108, L"Click on '%1' to start Installation.", L"Cliquez sur '%1' pour démarrer l'installation."},
    {109, L"%1 \u2013 Copyright © 2026 Quillon. All rights reserved.",
     L"%1 \u2013 Copyright © 2026 Quillon. Tous droits réservés."},
    {110, L"Installation is not complete.\r\n\r\nDo you still confirm exit Installation ?",
     L"L'installation n'est pas achevée.\r\n\r\nÊtes-vous certain de vouloir quitter l'installeur ?"},
    {111, L"Select '%1' Installation Folder.",
     L"Sélectionnez le dossier dans lequel vous voulez installer '%1'."},
    {112, L"Create a Shortcut in the following Menu:", L"Créer un raccourci dans le menu suivant\u00a0:"},
    {113, L"Create a Shortcut on the Desktop.", L"Créer un raccourci sur le bureau."},
    {114, L"Preparing Installation...", L"Préparation de l'installation..."},
    {115, L"Copying File  %1...", L"Copie du fichier %1..."},
    {117, L"Shortcuts Creation...", L"Création des raccourcis..."},
    {118, L"Registry Data Writing...", L"Inscription dans la base de registre..."},
    {119, L"Installation Data Writing...", L"Enregistrement des informations d'installation..."},
    {120, L"Installation is complete.", L"L'installation est terminée."},
    {121, L"Installation failed (Error Code %1).", L"Échec de l'installation (code d'erreur %1)."},
    {122, L"Installation Options", L"Options d'installation"},
    {123, L"Installation Folder: %1.", L"Dossier d'installation\u00a0: %1."},
    {124, L"Creating a Shortcut in the Start Menu (Folder %1).",
     L"Création d'un raccourci dans le menu Démarrer (dossier %1)."},
    {125, L"Creating a Shortcut on the Desktop.", L"Création d'un raccourci sur le bureau."},
    {126, L"You should have Administrator Rights in order to proceed to Installation.",
     L"Vous devez disposer de privilèges d'administrateur sur cet ordinateur pour pouvoir effectuer l'installation."},
    {127, L"You should close '%1' before continuing Installation.",
     L"Vous devez fermer '%1' avant de poursuivre l'installation."},
    {129, L"'%1' will be installed in the selected Langage, but the Installer, still under translation,  shall run in English.",
     L"'%1' sera installé dans la langue choisie, mais l'installeur, en cours de traduction, s'exécutera en français."},
    {131, L"#", L"Mise à jour de DirectX..."},
};

TEST_F(StringTable, EnglishAndFrenchWordingsAreExact) {
    ASSERT_EQ(std::size(kWordings), TextIds().size());
    for (const Wording& wording : kWordings) {
        SCOPED_TRACE("text " + std::to_string(wording.id));
        EXPECT_EQ(BlockText(kEnglishBlock, wording.id), wording.english);
        EXPECT_EQ(BlockText(kFrenchBlock, wording.id), wording.french);
    }
}

TEST_F(StringTable, TranslationsTheFallbackDependsOn) {
    struct Case {
        unsigned block;
        unsigned id;
        const wchar_t* text;
    };
    const Case cases[] = {
        {3, 7, L"Installation"},  // German "Install"
        {13, 0, L"Instalace"},    // Czech "Installer"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("block " + std::to_string(c.block) + " text " + std::to_string(c.id));
        EXPECT_EQ(BlockText(c.block, c.id), c.text);
    }
}

TEST_F(StringTable, TranslationsAskForTheSameInsertsAndLineBreaksAsEnglish) {
    for (const Block& block : Blocks()) {
        if (!block.installerTexts) continue;
        for (unsigned id : TextIds()) {
            SCOPED_TRACE(Trace(block, id));
            const std::wstring text = BlockText(block.number, id);
            if (text == L"#") continue;
            std::wstring reference = BlockText(kEnglishBlock, id);
            if (reference == L"#") reference = BlockText(kFrenchBlock, id);
            const Shape shape = ShapeOf(text);
            const Shape expected = ShapeOf(reference);
            EXPECT_FALSE(shape.stray) << "a \"%\" without insert number, or a lone line-break character";
            EXPECT_EQ(shape.inserts, expected.inserts);
            EXPECT_EQ(shape.lineBreaks, expected.lineBreaks);
        }
    }
}

TEST_F(StringTable, CopyrightLineNamesTheMakerInEveryInstallerLanguage) {
    for (const Block& block : Blocks()) {
        if (!block.installerTexts) continue;
        SCOPED_TRACE(block.language);
        const std::wstring text = BlockText(block.number, 109);
        EXPECT_EQ(text.rfind(L"%1 \u2013 ", 0), 0u) << "starts with the product and an en dash";
        EXPECT_NE(text.find(L"\u00a9 2026 Quillon."), std::wstring::npos);
    }
}

// LoadString finds strings in bundles of 16 (bundle id / 16 + 1); each
// bundle of a block must carry the block's language.
TEST_F(StringTable, BlocksAreTaggedWithTheirLanguage) {
    for (const Block& block : Blocks()) {
        SCOPED_TRACE(block.language);
        std::set<WORD> bundles;
        for (unsigned id : TextIds()) bundles.insert(static_cast<WORD>((1000 * block.number + id) / 16 + 1));
        for (WORD bundle : bundles) {
            SCOPED_TRACE("bundle " + std::to_string(bundle));
            EXPECT_NE(platform::FindResourceExW(nullptr, platform::RT_STRING, bundle, block.tag), nullptr);
        }
    }
}

// ---------------------------------------------------------------------------
// Manifest and icons.

class InstallerResources : public testing_support::MachineTest {
protected:
    static std::span<const std::byte> Bytes(WORD type, WORD name) {
        const platform::HRSRC resource = platform::FindResourceW(nullptr, name, type);
        if (resource == nullptr) return {};
        return platform::ResourceBytes(nullptr, resource);
    }
};

TEST_F(InstallerResources, ManifestAsksForElevationCommonControls6AndKnowsTheSystems) {
    const std::span<const std::byte> bytes = Bytes(platform::RT_MANIFEST, 1);
    ASSERT_FALSE(bytes.empty());
    const std::string manifest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    const char* required[] = {
        R"(level="requireAdministrator")",
        R"(uiAccess="false")",
        R"(name="Microsoft.Windows.Common-Controls")",
        R"(version="6.0.0.0")",
        R"(publicKeyToken="6595b64144ccf1df")",
        R"(processorArchitecture="*")",
        ">true</dpiAware>",
        "{e2011457-1546-43c5-a5fe-008deee3d3f0}",  // Vista
        "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}",  // 7
        "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",  // 8
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}",  // 8.1
        "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}",  // 10
    };
    for (const char* fragment : required) {
        EXPECT_NE(manifest.find(fragment), std::string::npos) << fragment;
    }
}

// One image of an icon group (the directory that RT_GROUP_ICON holds).
struct GroupImage {
    unsigned width;
    unsigned height;
    unsigned bitCount;
    WORD iconId;
};

// The images of a group icon; empty when the group is malformed.
std::vector<GroupImage> GroupImages(std::span<const std::byte> group) {
    auto word = [&](std::size_t at) {
        return static_cast<WORD>(std::to_integer<unsigned>(group[at]) | std::to_integer<unsigned>(group[at + 1]) << 8);
    };
    constexpr std::size_t kHeader = 6, kEntry = 14;
    if (group.size() < kHeader || word(2) != 1) return {};
    const std::size_t count = word(4);
    if (group.size() < kHeader + count * kEntry) return {};
    std::vector<GroupImage> images;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeader + i * kEntry;
        const auto dimension = [&](std::size_t offset) {
            const unsigned value = std::to_integer<unsigned>(group[at + offset]);
            return value == 0 ? 256u : value;
        };
        images.push_back({dimension(0), dimension(1), word(at + 6), word(at + 12)});
    }
    return images;
}

TEST_F(InstallerResources, ApplicationIconHasLargeAndSmallImages) {
    const std::vector<GroupImage> images = GroupImages(Bytes(platform::RT_GROUP_ICON, 128));
    std::set<unsigned> sizes;
    for (const GroupImage& image : images) {
        sizes.insert(image.width);
        EXPECT_EQ(image.width, image.height);
        EXPECT_FALSE(Bytes(platform::RT_ICON, image.iconId).empty()) << "image " << image.iconId;
    }
    EXPECT_EQ(sizes, (std::set<unsigned>{16, 32}));
}

TEST_F(InstallerResources, EveryLanguageHasAFlagOf18By12In24BitColour) {
    // The start page's list: one flag per language, offered or not.
    const WORD flags[] = {
        141,  // German
        142,  // Danish
        143,  // Spanish
        144,  // French
        145,  // English
        146,  // Italian
        147,  // Dutch
        148,  // Portuguese
        149,  // Turkish
        150,  // Bulgarian
        151,  // Romanian
        152,  // Chinese
        153,  // Czech
        154,  // Norwegian
        155,  // Greek
        156,  // Polish
        157,  // Hebrew
        158,  // Vietnamese
        160,  // Japanese
        161,  // Hungarian
        162,  // Serbian
    };
    for (WORD id : flags) {
        SCOPED_TRACE("flag " + std::to_string(id));
        const std::vector<GroupImage> images = GroupImages(Bytes(platform::RT_GROUP_ICON, id));
        ASSERT_EQ(images.size(), 1u);
        EXPECT_EQ(images[0].width, 18u);
        EXPECT_EQ(images[0].height, 12u);
        EXPECT_EQ(images[0].bitCount, 24u);
        EXPECT_FALSE(Bytes(platform::RT_ICON, images[0].iconId).empty());
    }
}

}  // namespace
