// The installer's entry point. Start-up checks and the wizard build on what
// is here; for now the installer settles its language as start-up will and
// introduces itself in it.

#include <iostream>

#include "app/identity.h"
#include "app/languages.h"
#include "app/texts.h"
#include "app/version_info.h"
#include "platform/text.h"

int main() {
    app::SetLanguage(app::DefaultLanguage(app::kProductLanguageMask));
    if (!app::HasInstallerTexts(app::CurrentLanguage().language)) app::SetLanguage(app::kEnglish);
    app::SetCurrentApplicationTitle(app::ApplicationTitle(true));

    const app::VersionInfo own;
    std::cout << platform::WideToUtf8(app::CurrentApplicationTitle()) << "\n"
              << platform::WideToUtf8(own.DisplayNameWithVersion()) << " ("
              << platform::WideToUtf8(app::ApplicationIdentity()) << ")\n"
              << platform::WideToUtf8(app::FormatText(100, std::wstring(app::kProductDisplayNameWithVersion)))
              << "\n";
    return 0;
}
