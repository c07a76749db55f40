// The shortcut step of the installation: the product and its uninstaller in
// the chosen Start-menu folder, the product on the desktop, each recorded in
// the change journal before it is made.
#pragma once

#include <optional>
#include <string>

#include "app/install_state.h"
#include "engine/extraction_callback.h"
#include "journal/change_journal.h"

namespace engine {

// Writes "<folder>\<name>.lnk", a shortcut to target that starts in the
// target's folder; folder must exist. Without a name, the target's file name
// without its extension is used (an empty name stays empty). The link path
// on success; nullopt when the target has no folder, the link path would
// reach MAX_PATH characters, or the link cannot be written.
std::optional<std::wstring> CreateShortcut(const std::wstring& target, const std::wstring& folder,
                                           const std::optional<std::wstring>& name = std::nullopt);

// The shortcuts the state asks for (menuShortcut: product and uninstaller
// in shortcutFolder; desktopShortcut: product on the all-users desktop, else
// the user's), each recorded through the journal and committed with its
// result. A desktop shortcut with neither desktop folder to be had counts as
// failed and is not recorded. True when every shortcut asked for was made.
bool CreateShortcuts(const app::InstallState& state, const ExtractedPrograms& programs,
                     journal::CChangeJournal& journal);

}  // namespace engine
