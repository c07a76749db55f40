// What a dialog item is, from its class and styles.

#include "ui/control_kind.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::DWORD;
using ui::ControlKind;

constexpr DWORD kChildVisible = 0x50000000;

platform::DialogItem Item(platform::ResourceName windowClass, DWORD style, DWORD exStyle = 0) {
    platform::DialogItem item;
    item.windowClass = std::move(windowClass);
    item.style = style;
    item.exStyle = exStyle;
    item.id = 1000;
    return item;
}

TEST(ControlKind, ClassAndStyleMakeTheKind) {
    struct Case {
        const char* what;
        platform::DialogItem item;
        ControlKind kind;
        bool autoCheck;
    };
    const Case cases[] = {
        {"push button", Item(platform::kButtonClass, kChildVisible | 0x0), ControlKind::PushButton, false},
        {"default push button", Item(platform::kButtonClass, kChildVisible | 0x1), ControlKind::PushButton, false},
        {"check box", Item(platform::kButtonClass, kChildVisible | 0x2), ControlKind::CheckBox, false},
        {"automatic check box", Item(platform::kButtonClass, kChildVisible | 0x3), ControlKind::CheckBox, true},
        {"option button", Item(platform::kButtonClass, kChildVisible | 0x4), ControlKind::OptionButton, false},
        {"automatic option button", Item(platform::kButtonClass, kChildVisible | 0x9), ControlKind::OptionButton, true},
        {"group box", Item(platform::kButtonClass, kChildVisible | 0x7), ControlKind::GroupBox, false},
        {"button by name", Item(std::wstring_view(L"BUTTON"), 0x3), ControlKind::CheckBox, true},
        {"left text", Item(platform::kStaticClass, 0x0), ControlKind::StaticText, false},
        {"right text without prefix", Item(platform::kStaticClass, 0x82), ControlKind::StaticText, false},
        {"sunken text", Item(platform::kStaticClass, 0x1000), ControlKind::StaticText, false},
        {"icon", Item(platform::kStaticClass, 0x3), ControlKind::Picture, false},
        {"bitmap", Item(platform::kStaticClass, 0xE), ControlKind::Picture, false},
        {"white rectangle", Item(platform::kStaticClass, 0x6), ControlKind::Shape, false},
        {"etched line", Item(platform::kStaticClass, 0x10), ControlKind::Shape, false},
        {"edit field", Item(platform::kEditClass, 0x80), ControlKind::Edit, false},
        {"extended combo box", Item(std::wstring_view(L"ComboBoxEx32"), 0x3), ControlKind::List, false},
        {"extended combo box in capitals", Item(std::wstring_view(L"COMBOBOXEX32"), 0x3), ControlKind::List, false},
        {"combo box", Item(platform::kComboBoxClass, 0x3), ControlKind::List, false},
        {"progress bar", Item(std::wstring_view(L"msctls_progress32"), 0x1), ControlKind::ProgressBar, false},
        {"list box", Item(platform::kListBoxClass, 0x0), ControlKind::Other, false},
        {"a class of its own", Item(std::wstring_view(L"SysTreeView32"), 0x0), ControlKind::Other, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ui::ControlTraits traits = ui::TraitsOf(c.item);
        EXPECT_EQ(traits.kind, c.kind);
        EXPECT_EQ(traits.autoCheck, c.autoCheck);
    }
}

TEST(ControlKind, WindowAndEditStylesAreRead) {
    const ui::ControlTraits log = ui::TraitsOf(Item(platform::kEditClass, 0x50A20004 | 0x0800));
    EXPECT_TRUE(log.multiLine);
    EXPECT_TRUE(log.readOnly);
    EXPECT_TRUE(log.visible);
    EXPECT_TRUE(log.enabled);
    EXPECT_TRUE(log.border);
    EXPECT_TRUE(log.verticalScrollBar);
    EXPECT_TRUE(log.groupStart);

    const ui::ControlTraits field = ui::TraitsOf(Item(platform::kEditClass, 0x08000080, 0x200));
    EXPECT_FALSE(field.multiLine);
    EXPECT_FALSE(field.readOnly);
    EXPECT_FALSE(field.visible);
    EXPECT_FALSE(field.enabled);
    EXPECT_TRUE(field.border);  // the sunken client edge
    EXPECT_FALSE(field.verticalScrollBar);
    EXPECT_FALSE(field.groupStart);
}

TEST(ControlKind, ItemsWithoutIdAreUnnamed) {
    platform::DialogItem item;
    for (DWORD id : {0xFFFFu, 0xFFFFFFFFu}) {
        item.id = id;
        EXPECT_TRUE(ui::IsUnnamedItem(item)) << id;
    }
    item.id = 1019;
    EXPECT_FALSE(ui::IsUnnamedItem(item));
}

}  // namespace
