// The reader of extended dialog templates: a template made byte by byte read
// back field by field, damaged templates refused with a reason, and dialog
// resources found in a program's resources.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/resources.h"
#include "tests/support/bytes.h"
#include "tests/support/loaded_module.h"
#include "tests/support/machine_fixture.h"
#include "tools/resstamp/lib/res_writer.h"

namespace {

using platform::BYTE;
using platform::DialogRect;
using platform::DWORD;
using platform::ResourceName;
using platform::WORD;

// A template written field by field, little-endian.
class TemplateBytes {
public:
    TemplateBytes& Word(WORD value) {
        bytes_.push_back(static_cast<std::byte>(value & 0xFF));
        bytes_.push_back(static_cast<std::byte>(value >> 8));
        return *this;
    }
    TemplateBytes& Dword(DWORD value) {
        Word(static_cast<WORD>(value & 0xFFFF));
        return Word(static_cast<WORD>(value >> 16));
    }
    TemplateBytes& Byte(BYTE value) {
        bytes_.push_back(static_cast<std::byte>(value));
        return *this;
    }
    TemplateBytes& Rect(DialogRect rect) {
        for (const std::int16_t value : {rect.x, rect.y, rect.cx, rect.cy}) Word(static_cast<WORD>(value));
        return *this;
    }
    // A zero-terminated UTF-16 text; `terminate` false leaves the zero out.
    TemplateBytes& Text(std::u16string_view text, bool terminate = true) {
        for (const char16_t c : text) Word(static_cast<WORD>(c));
        return terminate ? Word(0) : *this;
    }
    TemplateBytes& Ordinal(WORD id) { return Word(0xFFFF).Word(id); }
    TemplateBytes& Align() {
        while (bytes_.size() % 4 != 0) bytes_.push_back(std::byte{0});
        return *this;
    }
    TemplateBytes& Raw(std::vector<std::byte> more) {
        bytes_.insert(bytes_.end(), more.begin(), more.end());
        return *this;
    }

    const std::vector<std::byte>& bytes() const { return bytes_; }

private:
    std::vector<std::byte> bytes_;
};

constexpr DWORD kPopupCaptionSysMenu = 0x80C80000;
constexpr DWORD kProgressStyle = 0x50000001;

// The dialog's own fields, from dlgVer up to the typeface.
TemplateBytes DialogHeader(WORD itemCount, DWORD style = kPopupCaptionSysMenu | platform::DS_SETFONT) {
    TemplateBytes t;
    t.Word(1).Word(0xFFFF).Dword(7).Dword(0x00040000).Dword(style).Word(itemCount).Rect({-3, 4, 100, 50});
    t.Ordinal(5).Text(u"MyClass").Text(u"T\u00eftle \u2013 1");
    if ((style & platform::DS_SETFONT) != 0) t.Word(8).Word(700).Byte(1).Byte(0xCC).Text(u"MS Shell Dlg");
    return t;
}

// Two items: a button named by atom with a text, and a progress bar named by
// class name whose title is an ordinal and which carries creation data. The
// template ends with the last data byte, with no padding.
std::vector<std::byte> SampleTemplate() {
    TemplateBytes t = DialogHeader(2);
    t.Align().Dword(11).Dword(0x200).Dword(0x50010001).Rect({138, 118, 66, 14}).Dword(1);
    t.Ordinal(platform::kButtonClass).Text(u"Next >>").Word(0);
    t.Align().Dword(0).Dword(0).Dword(kProgressStyle).Rect({7, 67, 205, 10}).Dword(0xFFFFFFFF);
    t.Text(u"msctls_progress32").Ordinal(137).Word(3).Byte(1).Byte(2).Byte(3);
    return t.bytes();
}

TEST(DialogTemplate, ReadsEveryFieldOfTheDialogAndItsItems) {
    std::string error;
    const auto dialog = platform::ParseDialogTemplate(SampleTemplate(), &error);
    ASSERT_TRUE(dialog) << error;

    EXPECT_EQ(dialog->helpId, 7u);
    EXPECT_EQ(dialog->exStyle, 0x00040000u);
    EXPECT_EQ(dialog->style, kPopupCaptionSysMenu | platform::DS_SETFONT);
    EXPECT_EQ(dialog->rect, (DialogRect{-3, 4, 100, 50}));
    EXPECT_EQ(dialog->menu, ResourceName(5));
    EXPECT_EQ(dialog->windowClass, ResourceName(std::wstring_view(L"MyClass")));
    EXPECT_EQ(dialog->title, L"T\u00eftle \u2013 1");
    EXPECT_EQ(dialog->pointSize, 8);
    EXPECT_EQ(dialog->weight, 700);
    EXPECT_EQ(dialog->italic, 1);
    EXPECT_EQ(dialog->charset, 0xCC);
    EXPECT_EQ(dialog->typeface, L"MS Shell Dlg");
    ASSERT_EQ(dialog->items.size(), 2u);

    const auto& button = dialog->items[0];
    EXPECT_EQ(button.helpId, 11u);
    EXPECT_EQ(button.exStyle, 0x200u);
    EXPECT_EQ(button.style, 0x50010001u);
    EXPECT_EQ(button.rect, (DialogRect{138, 118, 66, 14}));
    EXPECT_EQ(button.id, 1u);
    EXPECT_EQ(button.windowClass, ResourceName(platform::kButtonClass));
    EXPECT_EQ(button.title, ResourceName(std::wstring_view(L"Next >>")));
    EXPECT_TRUE(button.creationData.empty());

    const auto& bar = dialog->items[1];
    EXPECT_EQ(bar.style, kProgressStyle);
    EXPECT_EQ(bar.rect, (DialogRect{7, 67, 205, 10}));
    EXPECT_EQ(bar.id, 0xFFFFFFFFu);
    EXPECT_EQ(bar.windowClass, ResourceName(std::wstring_view(L"msctls_progress32")));
    EXPECT_EQ(bar.title, ResourceName(137));
    EXPECT_EQ(bar.creationData, (std::vector<std::byte>{std::byte{1}, std::byte{2}, std::byte{3}}));
}

// Without DS_SETFONT no font fields follow the title: the first item comes
// next. Empty menu, class and item title read as none.
TEST(DialogTemplate, NoFontFieldsWithoutSetFontAndEmptyNamesAreNone) {
    TemplateBytes t;
    t.Word(1).Word(0xFFFF).Dword(0).Dword(0).Dword(0x40000000).Word(1).Rect({0, 0, 10, 10});
    t.Word(0).Word(0).Text(u"");
    t.Align().Dword(0).Dword(0).Dword(0).Rect({1, 2, 3, 4}).Dword(9).Ordinal(platform::kStaticClass).Word(0).Word(0);

    std::string error;
    const auto dialog = platform::ParseDialogTemplate(t.bytes(), &error);
    ASSERT_TRUE(dialog) << error;
    EXPECT_EQ(dialog->menu, ResourceName());
    EXPECT_EQ(dialog->windowClass, ResourceName());
    EXPECT_EQ(dialog->title, L"");
    EXPECT_EQ(dialog->pointSize, 0);
    EXPECT_EQ(dialog->typeface, L"");
    ASSERT_EQ(dialog->items.size(), 1u);
    EXPECT_EQ(dialog->items[0].id, 9u);
    EXPECT_EQ(dialog->items[0].rect, (DialogRect{1, 2, 3, 4}));
    EXPECT_EQ(dialog->items[0].title, ResourceName());
}

// Bytes after the last item (the padding of a resource, or more) are not
// part of the template.
TEST(DialogTemplate, BytesAfterTheLastItemAreIgnored) {
    TemplateBytes t;
    t.Raw(SampleTemplate()).Raw(testing_support::BytesOf("\0\0\0 trailing"));
    const auto dialog = platform::ParseDialogTemplate(t.bytes());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->items.size(), 2u);
}

// Every cut of the sample, the empty one included, is refused with a reason
// and never read past: each cut is a copy of exactly that size.
TEST(DialogTemplate, EveryTruncationIsRefused) {
    const auto full = SampleTemplate();
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        const std::vector<std::byte> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
        std::string error;
        EXPECT_FALSE(platform::ParseDialogTemplate(part, &error)) << cut;
        EXPECT_FALSE(error.empty()) << cut;
    }
}

struct DamagedTemplate {
    const char* what;
    std::function<std::vector<std::byte>()> bytes;
    const char* reason;  // a part of the refusal's reason
};

std::vector<std::byte> WithItemCount(WORD count) {
    auto bytes = SampleTemplate();
    // cDlgItems follows dlgVer, signature, helpID, exStyle and style.
    bytes[16] = static_cast<std::byte>(count & 0xFF);
    bytes[17] = static_cast<std::byte>(count >> 8);
    return bytes;
}

const DamagedTemplate kDamagedTemplates[] = {
    {"classic template (no signature)",
     [] {
         TemplateBytes t;
         t.Dword(0x80C80040).Dword(0).Word(0).Rect({0, 0, 10, 10});
         return t.Word(0).Word(0).Word(0).bytes();
     },
     "not an extended dialog template"},
    {"signature 0xFFFE", [] { return TemplateBytes().Word(1).Word(0xFFFE).Raw(std::vector<std::byte>(40)).bytes(); },
     "not an extended dialog template"},
    {"dlgVer 2", [] { return TemplateBytes().Word(2).Word(0xFFFF).Raw(std::vector<std::byte>(40)).bytes(); },
     "not an extended dialog template"},
    {"one item more than written", [] { return WithItemCount(3); }, "item 3 of 3"},
    {"an item count no template of this size holds", [] { return WithItemCount(0xFFFF); }, "65535 items cannot fit"},
    {"dialog title without its zero",
     [] {
         TemplateBytes t;
         t.Word(1).Word(0xFFFF).Dword(0).Dword(0).Dword(0).Word(0).Rect({0, 0, 1, 1});
         return t.Word(0).Word(0).Text(u"Title", false).bytes();
     },
     "dialog: title has no terminating zero"},
    {"typeface without its zero",
     [] {
         TemplateBytes t;
         t.Word(1).Word(0xFFFF).Dword(0).Dword(0).Dword(platform::DS_SETFONT).Word(0).Rect({0, 0, 1, 1});
         return t.Word(0).Word(0).Word(0).Word(8).Word(400).Byte(0).Byte(1).Text(u"MS Shell Dlg", false).bytes();
     },
     "typeface has no terminating zero"},
    {"item class without its zero",
     [] {
         TemplateBytes t = DialogHeader(1);
         t.Align().Dword(0).Dword(0).Dword(0).Rect({0, 0, 1, 1}).Dword(1).Text(u"msctls_progress32_and_more", false);
         return t.bytes();
     },
     "item 1 of 1: windowClass has no terminating zero"},
    {"item title ordinal cut after its marker",
     [] {
         TemplateBytes t = DialogHeader(1);
         t.Align().Dword(0).Dword(0).Dword(0).Rect({0, 0, 1, 1}).Dword(1).Ordinal(platform::kStaticClass);
         return t.Word(0xFFFF).bytes();
     },
     "item 1 of 1: title cut short"},
    {"creation data longer than the bytes left",
     [] {
         TemplateBytes t = DialogHeader(1);
         t.Align().Dword(0).Dword(0).Dword(0).Rect({0, 0, 1, 1}).Dword(1).Ordinal(platform::kStaticClass).Word(0);
         return t.Word(6).Byte(1).Byte(2).bytes();
     },
     "item 1 of 1: creation data cut short"},
};

TEST(DialogTemplate, DamagedTemplatesAreRefusedWithTheirReason) {
    for (const auto& damaged : kDamagedTemplates) {
        std::string error;
        EXPECT_FALSE(platform::ParseDialogTemplate(damaged.bytes(), &error)) << damaged.what;
        EXPECT_NE(error.find(damaged.reason), std::string::npos) << damaged.what << ": " << error;
    }
}

// Dialog resources of a program, found as FindResourceW finds them.
class DialogResources : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        writeFile(program_, "PROGRAM BYTES");
        const std::vector<resbuilder::ResEntry> entries = {
            // A language other than neutral is still found by the neutral search.
            {platform::RT_DIALOG, 102, 0x0407, SampleTemplate()},
            {platform::RT_DIALOG, 103, 0, TemplateBytes().Word(1).Word(0xFFFF).Word(0).bytes()},
            {platform::RT_RCDATA, 104, 0, SampleTemplate()},
        };
        ASSERT_TRUE(attachResources(program_, resbuilder::WriteRes(entries)));
    }

    const std::wstring program_ = L"C:\\Programs\\Dialogs.exe";
};

TEST_F(DialogResources, LoadsADialogByIdAndRefusesMissingAndDamagedOnes) {
    testing_support::LoadedModule module(program_);
    ASSERT_NE(module.get(), nullptr);

    std::string error;
    const auto dialog = platform::LoadDialogTemplate(module.get(), 102, &error);
    ASSERT_TRUE(dialog) << error;
    EXPECT_EQ(dialog->items.size(), 2u);
    EXPECT_EQ(dialog->typeface, L"MS Shell Dlg");

    EXPECT_FALSE(platform::LoadDialogTemplate(module.get(), 103, &error));
    EXPECT_NE(error.find("dialog resource 103: "), std::string::npos) << error;
    // Another resource type of the same id is no dialog.
    EXPECT_FALSE(platform::LoadDialogTemplate(module.get(), 104, &error));
    EXPECT_NE(error.find("dialog resource 104 not found"), std::string::npos) << error;
    EXPECT_FALSE(platform::LoadDialogTemplate(module.get(), 105));
}

}  // namespace
