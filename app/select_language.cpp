#include "app/select_language.h"

#include "app/identity.h"
#include "app/languages.h"
#include "app/texts.h"

namespace app {

void SelectLanguage(int language, LanguageSelectionHost& host) {
    SetLanguage(language);
    host.SetProductLanguage(language);
    if (!HasInstallerTexts(language)) {
        // Shown while the untranslated language is current, so the text
        // falls back to English; the caption is still the former title.
        host.ShowInformation(FormatText(129, kProductName), CurrentApplicationTitle());
        SetLanguage(kEnglish);
    }
    SetCurrentApplicationTitle(ApplicationTitle(true));
    host.ReloadTexts();
}

}  // namespace app
