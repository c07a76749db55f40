#include "bench/package_tree_layout.h"

#include <array>
#include <string_view>

namespace bench {
namespace {

struct Shape {
    std::uint32_t kind;
    std::string_view destination;
    std::string_view source;
    ContentKind content;
    std::uint64_t size;  // in the shipped size; scaled for other sizes
};

constexpr std::string_view kProgram = "<InstallPath>";
constexpr std::string_view kLang = "<InstallPath>\\Lang";
constexpr std::string_view kLibrary = "<CommonData>\\Quillon\\Carpentix 7\\Library";
constexpr std::string_view kMaterials = "<CommonData>\\Quillon\\Carpentix 7\\Materials";
constexpr std::string_view kPictures = "<CommonDocuments>\\Quillon\\Carpentix 7\\Pictures";
constexpr std::string_view kUserData = "<UserData>\\Quillon\\Carpentix 7";
constexpr std::string_view kSamples = "<SamplePath>";
constexpr std::string_view kTextures = "<SamplePath>\\Textures";
constexpr std::string_view kTemporary = "<Temporary>";

// Sources are named as on the machine that built the shipped package; with
// this root the directory is as long as the shipped one (dataOffset 13450).
constexpr std::string_view kSourceRoot = "Build/Carpentix 7.10p/";

using enum ContentKind;

// Sizes chosen so that the level-9 package of the shipped size comes out
// near the shipped package's 13,871,046 bytes.
constexpr std::array<Shape, 74> kShape = {{
    {1, kProgram, "Release/Program/Carpentix.exe", Code, 3'478'000},
    {2, kProgram, "Release/Program/Uninstall.exe", Code, 450'000},
    {0, kProgram, "Release/Program/CarpentixCore.dll", Code, 2'000'000},
    {0, kProgram, "Release/Program/CarpentixRender.dll", Code, 1'400'000},
    {0, kProgram, "Release/Program/Carpentix.chm", Mixed, 1'200'000},
    {0, kProgram, "Release/Program/License.rtf", Text, 96'000},
    {0, kLang, "Release/Program/Lang/CarpentixFRA.dll", Mixed, 234'666},
    {0, kLang, "Release/Program/Lang/CarpentixENU.dll", Mixed, 220'666},
    {0, kLang, "Release/Program/Lang/CarpentixDEU.dll", Mixed, 231'333},
    {0, kLang, "Release/Program/Lang/CarpentixITA.dll", Mixed, 226'000},
    {0, kLang, "Release/Program/Lang/CarpentixESP.dll", Mixed, 227'333},
    {0, kLang, "Release/Program/Lang/CarpentixNLD.dll", Mixed, 224'000},
    {0, kLang, "Release/Program/Lang/CarpentixPTB.dll", Mixed, 225'333},
    {0, kLang, "Release/Program/Lang/CarpentixPLK.dll", Mixed, 219'333},
    {0, kLang, "Release/Program/Lang/CarpentixCSY.dll", Mixed, 218'000},
    {0, kLang, "Release/Program/Lang/CarpentixHUN.dll", Mixed, 222'000},
    {0, kLang, "Release/Program/Lang/CarpentixRUS.dll", Mixed, 229'333},
    {0, kLang, "Release/Program/Lang/CarpentixJPN.dll", Mixed, 212'000},
    {0, kLang, "Release/Program/Lang/CarpentixCHS.dll", Mixed, 200'666},
    {0, kLang, "Release/Program/Lang/CarpentixCHT.dll", Mixed, 201'333},
    {0, kLang, "Release/Program/Lang/CarpentixKOR.dll", Mixed, 206'000},
    {0, kLang, "Release/Program/Lang/CarpentixSVE.dll", Mixed, 217'333},
    {0, kLang, "Release/Program/Lang/CarpentixDAN.dll", Mixed, 216'666},
    {3, kLibrary, "Release/Data/Library/Kitchen.cxl", Text, 2'500'000},
    {3, kLibrary, "Release/Data/Library/Office.cxl", Text, 3'100'000},
    {3, kLibrary, "Release/Data/Library/Bedroom.cxl", Text, 2'300'000},
    {3, kLibrary, "Release/Data/Library/Bathroom.cxl", Text, 1'800'000},
    {3, kLibrary, "Release/Data/Library/Fittings.cxl", Text, 5'222'000},
    {3, kLibrary, "Release/Data/Library/Profiles.cxl", Text, 2'600'000},
    {3, kLibrary, "Release/Data/Library/Joints.cxl", Text, 1'600'000},
    {3, kLibrary, "Release/Data/Library/Panels.cxl", Text, 1'300'000},
    {3, kMaterials, "Release/Data/Materials/Woods.cxm", Text, 1'400'000},
    {3, kMaterials, "Release/Data/Materials/Boards.cxm", Text, 1'300'000},
    {3, kMaterials, "Release/Data/Materials/Metals.cxm", Text, 700'000},
    {3, kMaterials, "Release/Data/Materials/Glass.cxm", Text, 420'000},
    {3, kPictures, "Release/Data/Pictures/Oak.jpg", Random, 46'500},
    {3, kPictures, "Release/Data/Pictures/Beech.jpg", Random, 42'000},
    {3, kPictures, "Release/Data/Pictures/Walnut.jpg", Random, 52'500},
    {3, kPictures, "Release/Data/Pictures/Maple.jpg", Random, 36'000},
    {3, kPictures, "Release/Data/Pictures/Cherry.jpg", Random, 45'000},
    {3, kPictures, "Release/Data/Pictures/Birch.jpg", Random, 28'500},
    {3, kPictures, "Release/Data/Pictures/Marble.jpg", Random, 63'000},
    {3, kPictures, "Release/Data/Pictures/Steel.jpg", Random, 31'500},
    {3, kUserData, "Release/Data/User Profile/Settings.xml", Text, 14'000},
    {3, kUserData, "Release/Data/User Profile/Toolbars.xml", Text, 9'000},
    {4, kSamples, "Release/Examples/Kitchen.cpx", Mixed, 733'333},
    {4, kSamples, "Release/Examples/Wardrobe.cpx", Mixed, 480'000},
    {4, kSamples, "Release/Examples/Desk.cpx", Mixed, 300'000},
    {4, kSamples, "Release/Examples/Bookcase.cpx", Mixed, 253'333},
    {4, kSamples, "Release/Examples/Bed.cpx", Mixed, 406'666},
    {4, kSamples, "Release/Examples/Bathroom.cpx", Mixed, 553'333},
    {4, kSamples, "Release/Examples/Stairs.cpx", Mixed, 360'000},
    {4, kSamples, "Release/Examples/Table.cpx", Mixed, 233'333},
    {4, kSamples, "Release/Examples/Chair.cpx", Mixed, 280'000},
    {4, kSamples, "Release/Examples/Office.cpx", Mixed, 660'000},
    {4, kTextures, "Release/Examples/Textures/Floor.jpg", Random, 72'000},
    {4, kTextures, "Release/Examples/Textures/Tiles.jpg", Random, 54'000},
    {4, kTextures, "Release/Examples/Textures/Wall.jpg", Random, 45'000},
    {4, kTextures, "Release/Examples/Textures/Carpet.jpg", Random, 49'500},
    {4, kTextures, "Release/Examples/Textures/Stone.jpg", Random, 61'500},
    {4, kTextures, "Release/Examples/Textures/Parquet.jpg", Random, 67'500},
    {4, kTextures, "Release/Examples/Textures/Concrete.jpg", Random, 42'000},
    {4, kTextures, "Release/Examples/Textures/Linen.jpg", Random, 37'500},
    {4, kTextures, "Release/Examples/Textures/Leather.jpg", Random, 58'500},
    {4, kTextures, "Release/Examples/Textures/Sky.jpg", Random, 75'000},
    {5, kTemporary, "Release/DXRedist/DSetup.dll", Code, 95'000},
    {5, kTemporary, "Release/DXRedist/dsetup32.dll", Code, 1'600'000},
    {5, kTemporary, "Release/DXRedist/dxupdate.cab", Random, 97'000},
    {5, kTemporary, "Release/DXRedist/dxdllreg_x86.cab", Random, 26'000},
    {5, kTemporary, "Release/DXRedist/Jun2010_d3dx9_43_x86.cab", Random, 1'100'000},
    {5, kTemporary, "Release/DXRedist/Jun2010_D3DCompiler_43_x86.cab", Random, 420'000},
    {5, kTemporary, "Release/DXRedist/Aug2009_d3dx9_42_x86.cab", Random, 350'000},
    {5, kTemporary, "Release/DXRedist/Feb2010_X3DAudio_x86.cab", Random, 54'000},
    {5, kTemporary, "Release/DXRedist/Jun2010_XAudio_x86.cab", Random, 280'000},
}};

// "a/b/c" as the package stores it ("a\b\c"): the same length.
std::uint64_t Utf16Length(std::string_view ascii) { return ascii.size(); }

}  // namespace

std::uint64_t HeaderSize(const std::vector<PlannedFile>& files) {
    std::uint64_t size = 8 + 4;  // dataOffset, entryCount
    for (const PlannedFile& file : files) {
        size += 4 + 2 * Utf16Length(file.source) + 4 + 2 * Utf16Length(file.destination) + 4 + 8 + 4;
    }
    return size;
}

bool PlanPackage(std::uint64_t streamSize, PackagePlan& plan) {
    plan = PackagePlan{};
    std::uint64_t shapeTotal = 0;
    for (const Shape& shape : kShape) {
        plan.files.push_back({shape.kind, std::string(shape.destination),
                              std::string(kSourceRoot) + std::string(shape.source), shape.content, 0});
        shapeTotal += shape.size;
    }
    plan.dataOffset = HeaderSize(plan.files);
    if (streamSize < plan.dataOffset) return false;
    const std::uint64_t dataSize = streamSize - plan.dataOffset;

    // Scale every file alike; the rounding remainder goes to the main program.
    std::uint64_t assigned = 0;
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        // size * dataSize / shapeTotal without overflowing 64 bits.
        const std::uint64_t size = kShape[i].size;
        plan.files[i].size = size * (dataSize / shapeTotal) + size * (dataSize % shapeTotal) / shapeTotal;
        assigned += plan.files[i].size;
    }
    plan.files[0].size += dataSize - assigned;
    plan.streamSize = streamSize;
    return true;
}

}  // namespace bench
