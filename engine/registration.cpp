/*
 * Writes the product's registry entries: its entry under the system's Uninstall key, journalled so
 * that a rollback undoes it, and the program location value under the maker's own key. SetText and
 * SetDword turn each value into the raw bytes the registry call takes. RegisterUninstall has the
 * journal record the key before any value is written.
 */
#include "engine/registration.h"

#include <vector>

#include "app/identity.h"
#include "app/registry_text.h"
#include "platform/error.h"
#include "platform/registry.h"
#include "platform/text.h"

namespace engine {

namespace {

// Below HKEY_LOCAL_MACHINE: the maker's own key, which holds the program
// location value.
const std::wstring kMakerKeyPath = L"Software\\" + std::wstring(app::kCompanyName);

// The UTF-16LE bytes include the terminating null, so the stored size counts it: "ab" becomes six
// bytes.
bool SetText(platform::HKEY key, const wchar_t* name, const std::wstring& text) {
    const std::vector<std::byte> bytes = platform::WideToUtf16LeBytes(text, true);
    return platform::RegSetValueExW(key, name, platform::REG_SZ, reinterpret_cast<const platform::BYTE*>(bytes.data()),
                                    static_cast<platform::DWORD>(bytes.size())) == platform::ERROR_SUCCESS;
}

bool SetDword(platform::HKEY key, const wchar_t* name, platform::DWORD value) {
    // Least significant byte first, as REG_DWORD stores it: 0x00010203 is written as 03 02 01 00.
    const platform::BYTE bytes[4] = {static_cast<platform::BYTE>(value), static_cast<platform::BYTE>(value >> 8),
                                     static_cast<platform::BYTE>(value >> 16), static_cast<platform::BYTE>(value >> 24)};
    return platform::RegSetValueExW(key, name, platform::REG_DWORD, bytes, sizeof bytes) == platform::ERROR_SUCCESS;
}

// Every value in its order; only the two the system's list cannot do
// without decide the result.
bool WriteUninstallValues(platform::HKEY key, const UninstallRegistration& registration) {
    const std::wstring web(app::kMakerWebAddress);
    const bool named = SetText(key, L"DisplayName", std::wstring(app::kProductDisplayNameWithVersion));
    // Quoted so that a path with spaces runs as one program when the system starts the
    // uninstaller.
    const bool uninstallable = SetText(key, L"UninstallString", QuotedWhenSpaced(registration.uninstaller));
    SetText(key, L"DisplayIcon", registration.mainProgram + L",0");
    SetText(key, L"DisplayVersion", std::wstring(app::kProductFileVersionText));
    SetText(key, L"Publisher", std::wstring(app::kCompanyName));
    SetText(key, L"URLInfoAbout", web);
    SetText(key, L"HelpLink", web);
    SetText(key, L"URLUpdateInfo", web);
    SetText(key, L"HelpTelephone", std::wstring(app::kMakerTelephone));
    SetDword(key, L"NoModify", 1);
    SetDword(key, L"NoRepair", 1);
    SetDword(key, L"QuLanguage", static_cast<platform::DWORD>(registration.productLanguage));
    return named && uninstallable;
}

}  // namespace

// Only a space leads to quoting: C:\Program Files\Un.exe becomes "C:\Program Files\Un.exe", while
// C:\App\Un.exe stays as it is.
std::wstring QuotedWhenSpaced(const std::wstring& path) {
    return path.find(L' ') == std::wstring::npos ? path : L"\"" + path + L"\"";
}

bool RegisterUninstall(journal::CChangeJournal& journal, const UninstallRegistration& registration) {
    app::RegistryKeyHolder uninstall;
    // When the Uninstall key cannot be opened, nothing is journalled or committed.
    if (!app::OpenMachineKey(journal::kUninstallKeyPath, platform::KEY_ALL_ACCESS, uninstall)) return false;

    app::RegistryKeyHolder product;
    platform::DWORD disposition = 0;
    const std::wstring name = app::ProductKeyName();
    // KEY_WOW64_32KEY puts the product's key in the 32-bit registry view on a 64-bit system.
    if (platform::RegCreateKeyExW(uninstall.get(), name.c_str(), platform::REG_OPTION_NON_VOLATILE,
                                  platform::KEY_ALL_ACCESS | platform::KEY_WOW64_32KEY, product.out(),
                                  &disposition) != platform::ERROR_SUCCESS) {
        return false;
    }
    // An existing key is saved before it is overwritten, so that a rollback
    // puts the earlier installation's entry back.
    journal.RecordRegistryKey(disposition == platform::REG_OPENED_EXISTING_KEY ? product.get() : nullptr);
    const bool written = WriteUninstallValues(product.get(), registration);
    // Committed on failure too, so that the journal holds this entry's outcome.
    journal.Commit(written);
    return written;
}

bool WriteProgramLocation(const std::wstring& mainProgram) {
    app::RegistryKeyHolder maker;
    // The maker's key is created when it is missing, in the same 32-bit view; no disposition is
    // asked for because nothing is journalled.
    if (platform::RegCreateKeyExW(platform::HKEY_LOCAL_MACHINE, kMakerKeyPath.c_str(), platform::REG_OPTION_NON_VOLATILE,
                                  platform::MAXIMUM_ALLOWED | platform::KEY_WOW64_32KEY, maker.out(),
                                  nullptr) != platform::ERROR_SUCCESS) {
        return false;
    }
    // A product key name X gives the value name "X Path".
    const std::wstring valueName = app::ProductKeyName() + L" Path";
    return SetText(maker.get(), valueName.c_str(), mainProgram);
}

}  // namespace engine
