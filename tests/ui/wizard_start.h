// Where the wizard's tests start: English texts, the application title, and
// the installation state start-up gives a fresh machine.
#pragma once

#include "app/install_state.h"
#include "app/languages.h"
#include "app/texts.h"

namespace wizard_test {

inline void StartOnAFreshMachine(app::InstallState& state) {
    app::SetLanguage(app::kEnglish);
    app::SetCurrentApplicationTitle(app::ApplicationTitle(true));
    state.installFolder = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
    state.shortcutFolder = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quillon\\Carpentix 7";
    state.menuShortcut = true;
    state.desktopShortcut = true;
}

}  // namespace wizard_test
