// The wizard's dialogs and banner as the installer carries them (this test
// program is stamped with the installer's resources): every dialog read back
// through the template reader with the ids, kinds and rectangles the views
// and the wizard logic rely on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/resources.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "ui/pages.h"

namespace {

using platform::DialogItem;
using platform::DialogRect;
using platform::DialogTemplate;
using platform::DWORD;
using platform::ResourceName;
using platform::WORD;

// Styles by their documented values; the parts a test looks at.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_EX_APPWINDOW = 0x00040000;
constexpr DWORD kButtonType = 0x000F;
constexpr DWORD kStaticType = 0x001F;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD SS_SUNKEN = 0x1000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;
constexpr DWORD CBS_TYPE = 0x0003;
constexpr DWORD CBS_DROPDOWNLIST = 0x0003;
constexpr DWORD PBS_SMOOTH = 0x0001;

// What a control is: its class and the style bits that make it that kind.
struct Kind {
    const char* name;
    ResourceName windowClass;
    DWORD mask;
    DWORD value;
};

const Kind kDefaultButton{"default push button", platform::kButtonClass, kButtonType, 0x1};
const Kind kPushButton{"push button", platform::kButtonClass, kButtonType, 0x0};
const Kind kAutoCheckBox{"check box that ticks itself", platform::kButtonClass, kButtonType, 0x3};
const Kind kGroupBox{"group box", platform::kButtonClass, kButtonType, 0x7};
const Kind kAutoRadio{"option button", platform::kButtonClass, kButtonType, 0x9};
const Kind kText{"static text", platform::kStaticClass, kStaticType, 0x0};
const Kind kCentredText{"centred static text", platform::kStaticClass, kStaticType, 0x1};
const Kind kRightText{"right-aligned static text", platform::kStaticClass, kStaticType, 0x2};
const Kind kIcon{"icon", platform::kStaticClass, kStaticType, 0x3};
const Kind kWhiteRect{"white filled rectangle", platform::kStaticClass, kStaticType, 0x6};
const Kind kBitmap{"bitmap", platform::kStaticClass, kStaticType, 0xE};
const Kind kEtchedLine{"etched horizontal line", platform::kStaticClass, kStaticType, 0x10};
const Kind kEdit{"single-line edit field", platform::kEditClass, ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL,
                 ES_AUTOHSCROLL};
const Kind kReadOnlyEdit{"read-only single-line edit field", platform::kEditClass,
                         ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL, ES_READONLY | ES_AUTOHSCROLL};
const Kind kLog{"read-only multi-line log without line wrap", platform::kEditClass,
                ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VSCROLL,
                ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_VSCROLL};
const Kind kSmoothProgress{"smooth progress bar", ResourceName(std::wstring_view(L"msctls_progress32")), PBS_SMOOTH,
                           PBS_SMOOTH};
const Kind kComboBoxEx{"extended combo box, drop-down list", ResourceName(std::wstring_view(L"ComboBoxEx32")),
                       CBS_TYPE, CBS_DROPDOWNLIST};

// An item without an id the program uses.
constexpr DWORD kNoId = 0xFFFFFFFF;

struct ExpectedItem {
    DWORD id;
    const Kind* kind;
    DialogRect rect;
};

struct ExpectedDialog {
    WORD id;
    std::int16_t width;
    std::int16_t height;
    std::vector<ExpectedItem> items;  // in template order
};

const std::vector<ExpectedDialog>& ExpectedDialogs() {
    static const std::vector<ExpectedDialog> dialogs = {
        {102, 273, 139,
         {
             {1, &kDefaultButton, {138, 118, 66, 14}},
             {3, &kPushButton, {69, 118, 66, 14}},
             {2, &kPushButton, {216, 118, 50, 14}},
             {1005, &kWhiteRect, {-3, 0, 67, 112}},
             {kNoId, &kBitmap, {3, 3, 58, 105}},
             {1002, &kEtchedLine, {1, 112, 272, 1}},
         }},
        {132, 251, 84,
         {
             {1022, &kText, {7, 9, 141, 8}},
             {1023, &kComboBoxEx, {149, 7, 95, 130}},
             {1020, &kRightText, {7, 27, 237, 9}},
             {1016, &kText, {7, 38, 237, 27}},
             {1003, &kText, {7, 69, 237, 8}},
         }},
        {136, 279, 82,
         {
             {1021, &kGroupBox, {7, 7, 265, 46}},
             {1018, &kAutoRadio, {14, 21, 249, 8}},
             {1019, &kAutoRadio, {14, 36, 249, 8}},
             {1003, &kText, {7, 67, 265, 8}},
         }},
        {133, 278, 86,
         {
             {1008, &kGroupBox, {7, 7, 264, 52}},
             {1009, &kText, {16, 23, 245, 8}},
             {1007, &kEdit, {16, 39, 177, 12}},
             {1006, &kPushButton, {198, 38, 63, 14}},
             {1003, &kText, {7, 71, 264, 8}},
         }},
        {134, 278, 105,
         {
             {1012, &kGroupBox, {7, 7, 264, 52}},
             {1011, &kAutoCheckBox, {16, 23, 245, 8}},
             {1007, &kReadOnlyEdit, {16, 39, 177, 12}},
             {1006, &kPushButton, {198, 38, 63, 14}},
             {1010, &kAutoCheckBox, {16, 70, 255, 8}},
             {1003, &kText, {7, 90, 264, 8}},
         }},
        {135, 219, 97,
         {
             {1015, &kLog, {7, 7, 205, 54}},
             {1014, &kSmoothProgress, {7, 67, 205, 10}},
             {1003, &kText, {7, 82, 205, 8}},
         }},
        {137, 242, 56,
         {
             {1016, &kText, {7, 7, 228, 27}},
             {1003, &kText, {7, 41, 228, 8}},
         }},
        {100, 192, 141,
         {
             {1, &kDefaultButton, {70, 121, 50, 14}},
             {kNoId, &kIcon, {9, 6, 20, 20}},
             {1019, &kText, {44, 6, 139, 8}},
             {1020, &kText, {44, 18, 139, 8}},
             {kNoId, &kCentredText, {29, 38, 134, 24}},
             {kNoId, &kCentredText, {29, 66, 134, 8}},
             {kNoId, &kCentredText, {29, 78, 134, 8}},
             {kNoId, &kCentredText, {29, 90, 134, 8}},
             {kNoId, &kCentredText, {29, 102, 134, 8}},
         }},
    };
    return dialogs;
}

// Window classes are compared without regard to case, as the system does
// (windres writes class names in capitals).
bool SameClass(const ResourceName& a, const ResourceName& b) {
    return a.IsNumber() ? a == b : !b.IsNumber() && platform::EqualsIgnoreCase(a.name, b.name);
}

class WizardDialogs : public testing_support::MachineTest {
protected:
    static DialogTemplate Load(WORD id) {
        std::string error;
        auto dialog = platform::LoadDialogTemplate(nullptr, id, &error);
        EXPECT_TRUE(dialog) << error;
        return dialog.value_or(DialogTemplate{});
    }

    static const DialogItem* Item(const DialogTemplate& dialog, DWORD id) {
        const auto found = std::find_if(dialog.items.begin(), dialog.items.end(),
                                        [id](const DialogItem& item) { return item.id == id; });
        return found == dialog.items.end() ? nullptr : &*found;
    }

    static std::span<const std::byte> Bytes(WORD type, WORD name) {
        const platform::HRSRC resource = platform::FindResourceW(nullptr, name, type);
        return resource == nullptr ? std::span<const std::byte>() : platform::ResourceBytes(nullptr, resource);
    }
};

TEST_F(WizardDialogs, EveryDialogHasItsItemsWithTheirIdsKindsAndRectangles) {
    for (const ExpectedDialog& expected : ExpectedDialogs()) {
        SCOPED_TRACE("dialog " + std::to_string(expected.id));
        const DialogTemplate dialog = Load(expected.id);
        EXPECT_EQ(dialog.rect, (DialogRect{0, 0, expected.width, expected.height}));
        ASSERT_EQ(dialog.items.size(), expected.items.size());
        for (std::size_t i = 0; i < expected.items.size(); ++i) {
            const ExpectedItem& want = expected.items[i];
            const DialogItem& item = dialog.items[i];
            SCOPED_TRACE("item " + std::to_string(i) + " (id " + std::to_string(want.id) + ", " + want.kind->name +
                         ")");
            EXPECT_EQ(item.id, want.id);
            EXPECT_TRUE(SameClass(want.kind->windowClass, item.windowClass));
            EXPECT_EQ(item.style & want.kind->mask, want.kind->value);
            EXPECT_EQ(item.style & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
            EXPECT_EQ(item.rect, want.rect);
        }
    }
}

TEST_F(WizardDialogs, PagesAreHiddenChildWindowsInTheDialogFont) {
    for (const int page : ui::kPageDialogs) {
        SCOPED_TRACE("page dialog " + std::to_string(page));
        const DialogTemplate dialog = Load(static_cast<WORD>(page));
        EXPECT_EQ(dialog.style & (WS_CHILD | WS_POPUP | WS_VISIBLE | WS_CAPTION), WS_CHILD);
        EXPECT_EQ(dialog.pointSize, 8);
        EXPECT_EQ(dialog.typeface, L"MS Shell Dlg");
    }
}

TEST_F(WizardDialogs, FrameAndAboutBoxHaveCaptionAndSystemMenuButNoMinimiseOrMaximiseBox) {
    for (const WORD id : {WORD{ui::kFrameDialog}, WORD{100}}) {
        SCOPED_TRACE("dialog " + std::to_string(id));
        const DialogTemplate dialog = Load(id);
        const DWORD window = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
        EXPECT_EQ(dialog.style & window, WS_POPUP | WS_CAPTION | WS_SYSMENU);
        EXPECT_EQ(dialog.pointSize, 8);
        EXPECT_EQ(dialog.typeface, L"MS Shell Dlg");
    }
    // Only the frame stands in the task bar.
    EXPECT_EQ(Load(ui::kFrameDialog).exStyle & WS_EX_APPWINDOW, WS_EX_APPWINDOW);
    EXPECT_EQ(Load(100).exStyle & WS_EX_APPWINDOW, 0u);
}

// The frame fits its pages into the area right of the banner and above the
// separator, and grows by what the widest and the highest page need.
TEST_F(WizardDialogs, PageAreaAndPageSizesGiveTheFramesGrowth) {
    const DialogTemplate frame = Load(ui::kFrameDialog);
    const DialogItem* banner = Item(frame, 1005);
    const DialogItem* separator = Item(frame, 1002);
    ASSERT_NE(banner, nullptr);
    ASSERT_NE(separator, nullptr);
    const int areaLeft = banner->rect.x + banner->rect.cx;
    EXPECT_EQ(areaLeft, 64);
    EXPECT_EQ(frame.rect.cx - areaLeft, 209);
    EXPECT_EQ(separator->rect.y, 112);

    int widest = 0;
    int highest = 0;
    for (const int page : ui::kPageDialogs) {
        const DialogTemplate dialog = Load(static_cast<WORD>(page));
        widest = std::max<int>(widest, dialog.rect.cx);
        highest = std::max<int>(highest, dialog.rect.cy);
    }
    EXPECT_EQ(widest, 279);
    EXPECT_EQ(highest, 105);
}

TEST_F(WizardDialogs, PicturesNameTheirResources) {
    const DialogTemplate frame = Load(ui::kFrameDialog);
    const auto picture = std::find_if(frame.items.begin(), frame.items.end(),
                                      [](const DialogItem& item) { return item.id == kNoId; });
    ASSERT_NE(picture, frame.items.end());
    EXPECT_EQ(picture->title, ResourceName(137));

    const DialogTemplate about = Load(100);
    const auto icon = std::find_if(about.items.begin(), about.items.end(),
                                   [](const DialogItem& item) { return item.title.IsNumber(); });
    ASSERT_NE(icon, about.items.end());
    EXPECT_EQ(icon->title, ResourceName(128));
}

// The start page's texts show "&" as it is; the copyright line is grey and
// the situation stands in a sunken frame.
TEST_F(WizardDialogs, StartPageTextStyles) {
    const DialogTemplate start = Load(static_cast<WORD>(ui::PageDialog(ui::kStartPage)));
    for (const DWORD id : {1022u, 1020u, 1016u, 1003u}) {
        const DialogItem* item = Item(start, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->style & SS_NOPREFIX, SS_NOPREFIX) << id;
    }
    EXPECT_EQ(Item(start, 1020)->style & WS_DISABLED, WS_DISABLED);
    EXPECT_EQ(Item(start, 1016)->style & SS_SUNKEN, SS_SUNKEN);
    EXPECT_EQ(Item(start, 1016)->title, ResourceName(std::wstring_view(L"Info1\nInfo2\nInfo3")));
}

// The About box shows the maker's copyright and five contact lines as laid out.
TEST_F(WizardDialogs, AboutBoxCarriesTheMakersLines) {
    const DialogTemplate about = Load(100);
    const DialogItem* copyright = Item(about, 1020);
    ASSERT_NE(copyright, nullptr);
    EXPECT_NE(copyright->title.name.find(L"Quillon"), std::wstring::npos);

    std::vector<std::wstring> contacts;
    for (const DialogItem& item : about.items) {
        if (item.id == kNoId && !item.title.IsNumber()) contacts.push_back(item.title.name);
    }
    ASSERT_EQ(contacts.size(), 5u);
    EXPECT_EQ(std::count(contacts[0].begin(), contacts[0].end(), L'\n'), 2) << "the address has three lines";
    for (const std::wstring& line : contacts) EXPECT_FALSE(line.empty());
}

// Bitmap 137 (beside dialog 137: ids are per type) is the banner: 87 x 171
// pixels in 256 colours, stored as a BITMAPINFOHEADER, palette and pixels.
TEST_F(WizardDialogs, BannerIs87By171In256Colours) {
    const std::span<const std::byte> bitmap = Bytes(platform::RT_BITMAP, 137);
    ASSERT_GE(bitmap.size(), 40u);
    auto dword = [&](std::size_t at) {
        DWORD value = 0;
        for (std::size_t i = 0; i < 4; ++i) value |= std::to_integer<DWORD>(bitmap[at + i]) << (8 * i);
        return value;
    };
    auto word = [&](std::size_t at) { return static_cast<WORD>(dword(at) & 0xFFFF); };
    EXPECT_EQ(dword(0), 40u);   // header size
    EXPECT_EQ(dword(4), 87u);   // width
    EXPECT_EQ(dword(8), 171u);  // height, rows bottom-up
    EXPECT_EQ(word(12), 1);     // planes
    EXPECT_EQ(word(14), 8);     // bits per pixel
    EXPECT_EQ(dword(16), 0u);   // not compressed
    const DWORD colours = dword(32) == 0 ? 256 : dword(32);
    EXPECT_EQ(colours, 256u);
    const std::size_t stride = (87 + 3) / 4 * 4;
    EXPECT_EQ(bitmap.size(), 40 + 4 * colours + stride * 171);
}

}  // namespace
