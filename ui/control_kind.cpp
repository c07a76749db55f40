/*
 * Classifies a dialog-template item as a ControlKind with flags. It looks first at the item's
 * class, given either as a predefined atom or as a name compared without regard to case, and then
 * at the type bits in the low part of its style. TraitsOf adds the window styles that every kind
 * shares on top of what KindTraits found. An item whose class is not recognised keeps the kind
 * Other.
 */
#include "ui/control_kind.h"

#include <string_view>

#include "platform/text.h"
#include "ui/control_styles.h"

namespace ui {

namespace {

using platform::DWORD;

using namespace style;

// A class given as an atom has no name to compare, so only named classes can match here.
bool IsClass(const platform::DialogItem& item, std::wstring_view name) {
    return !item.windowClass.IsNumber() && platform::EqualsIgnoreCase(item.windowClass.name, name);
}

ControlTraits ButtonTraits(DWORD style) {
    ControlTraits traits;
    // Only the low four bits select the button type: style 0x50010003 masks to 0x3, an automatic
    // check box. Unlisted values such as 0x8 or 0xA fall to Other.
    switch (style & kButtonTypeMask) {
        case 0x0:  // push button
        case 0x1:  // default push button
        case 0xB:  // owner-drawn
            traits.kind = ControlKind::PushButton;
            break;
        case 0x2:  // check box
        case 0x5:  // three-state
            traits.kind = ControlKind::CheckBox;
            break;
        case 0x3:  // automatic check box
        case 0x6:  // automatic three-state
            traits.kind = ControlKind::CheckBox;
            traits.autoCheck = true;
            break;
        case 0x4:  // option button
            traits.kind = ControlKind::OptionButton;
            break;
        case 0x9:  // automatic option button
            traits.kind = ControlKind::OptionButton;
            traits.autoCheck = true;
            break;
        case 0x7: traits.kind = ControlKind::GroupBox; break;
        default: traits.kind = ControlKind::Other; break;
    }
    return traits;
}

ControlKind StaticKind(DWORD style) {
    switch (style & kStaticTypeMask) {
        case 0x0:  // left, centred, right, simple, left without wrapping
        case 0x1:
        case 0x2:
        case 0xB:
        case 0xC:
            return ControlKind::StaticText;
        case 0x3:  // icon
        case 0xE:  // bitmap
        case 0xF:  // enhanced metafile
            return ControlKind::Picture;
        default:  // rectangles, frames, etched lines, owner-drawn
            return ControlKind::Shape;
    }
}

ControlTraits KindTraits(const platform::DialogItem& item) {
    const platform::WORD atom = item.windowClass.id;
    // Buttons return early because ButtonTraits fills autoCheck; every other class starts from
    // default traits. Each test accepts either the atom or the class name.
    if (atom == platform::kButtonClass || IsClass(item, L"Button")) return ButtonTraits(item.style);
    ControlTraits traits;
    if (atom == platform::kStaticClass || IsClass(item, L"Static")) {
        traits.kind = StaticKind(item.style);
    } else if (atom == platform::kEditClass || IsClass(item, L"Edit")) {
        traits.kind = ControlKind::Edit;
        traits.multiLine = (item.style & kEditMultiLine) != 0;
        traits.readOnly = (item.style & kEditReadOnly) != 0;
    } else if (atom == platform::kComboBoxClass || IsClass(item, L"ComboBox") || IsClass(item, L"ComboBoxEx32")) {
        traits.kind = ControlKind::List;
    } else if (IsClass(item, L"msctls_progress32")) {
        traits.kind = ControlKind::ProgressBar;
    }
    return traits;
}

}  // namespace

ControlTraits TraitsOf(const platform::DialogItem& item) {
    ControlTraits traits = KindTraits(item);
    traits.visible = (item.style & kVisible) != 0;
    // enabled is the inverse of the disabled bit, so an item without that bit is enabled.
    traits.enabled = (item.style & kDisabled) == 0;
    traits.groupStart = (item.style & kGroup) != 0;
    // Either the plain border style or a client or static edge in the extended styles counts as a
    // border.
    traits.border = (item.style & kBorder) != 0 || (item.exStyle & (kClientEdgeEx | kStaticEdgeEx)) != 0;
    traits.verticalScrollBar = (item.style & kVerticalScroll) != 0;
    return traits;
}

bool IsUnnamedItem(const platform::DialogItem& item) { return item.id == 0xFFFF || item.id == 0xFFFFFFFF; }

}  // namespace ui
