// The product's file associations: the keys below HKEY_CLASSES_ROOT that the
// product's registration writes and its uninstaller removes, each with
// everything below it. One list, so that the two never drift apart.
#pragma once

#include <array>
#include <string_view>

namespace app {

// The extension of the product's project files; its default value names the
// program identifier below.
inline constexpr std::wstring_view kProjectExtension = L".cpx";
// The program identifier of a project file: its description, icon and the
// command that opens it.
inline constexpr std::wstring_view kProjectProgId = L"Carpentix.Project";

inline constexpr std::array<std::wstring_view, 2> kAssociationKeys{kProjectExtension, kProjectProgId};

}  // namespace app
