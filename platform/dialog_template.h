// Dialog templates carried as RT_DIALOG resources (the extended form,
// DLGTEMPLATEEX, that windres writes for DIALOGEX): the dialog's own fields
// and its items, with rectangles in dialog units. The views build the wizard's
// frame and pages from them. A template is outside input: one that is cut
// short or whose counts and strings do not fit its bytes is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/types.h"

namespace platform {

// Predefined window classes, as an item names them by atom.
inline constexpr WORD kButtonClass = 0x0080;
inline constexpr WORD kEditClass = 0x0081;
inline constexpr WORD kStaticClass = 0x0082;
inline constexpr WORD kListBoxClass = 0x0083;
inline constexpr WORD kScrollBarClass = 0x0084;
inline constexpr WORD kComboBoxClass = 0x0085;

// A rectangle in dialog units: position of the top-left corner and size.
struct DialogRect {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::int16_t cx = 0;
    std::int16_t cy = 0;

    bool operator==(const DialogRect&) const = default;
};

struct DialogItem {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    DialogRect rect;
    DWORD id = 0;
    // An atom of the predefined classes above, or a class name such as
    // "msctls_progress32" or "ComboBoxEx32".
    ResourceName windowClass;
    // The item's text, or the ordinal of a resource (a bitmap or an icon).
    ResourceName title;
    std::vector<std::byte> creationData;
};

struct DialogTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    DialogRect rect;
    ResourceName menu;         // none: id 0 and empty name
    ResourceName windowClass;  // none: id 0 and empty name
    std::wstring title;
    // The font, present when the style has DS_SETFONT.
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::wstring typeface;
    std::vector<DialogItem> items;
};

inline constexpr DWORD DS_SETFONT = 0x00000040;

// The template in bytes; nullopt (reason in *error) for a template that is
// not the extended form, is cut short, or holds more than its bytes allow.
std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::byte> bytes, std::string* error = nullptr);

// The dialog resource `id` of a module (nullptr: the running executable),
// parsed; nullopt when it is missing or refused.
std::optional<DialogTemplate> LoadDialogTemplate(HMODULE module, WORD id, std::string* error = nullptr);

}  // namespace platform
