// The user's choice of the product language on the start page. The product
// may get a language in which the installer has no texts; the installer
// then says so and carries on in English.
#pragma once

#include <string>

namespace app {

// What the choice acts on beyond the current language: the installation
// state, the user's eyes and the wizard frame.
class LanguageSelectionHost {
public:
    virtual ~LanguageSelectionHost() = default;
    // A message box with the information icon and an OK button.
    virtual void ShowInformation(const std::wstring& text, const std::wstring& caption) = 0;
    // The language recorded for the product.
    virtual void SetProductLanguage(int language) = 0;
    // The wizard frame takes all its texts again from the current language.
    virtual void ReloadTexts() = 0;
};

void SelectLanguage(int language, LanguageSelectionHost& host);

}  // namespace app
