// The real installer started as a user starts it, with the script view,
// against the test's own machine: its script, its transcript, and the
// machine prepared as an earlier installation or a running product left it.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/registry.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/run_program.h"

namespace e2e {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::BuildDirectory;
using testing_support::ProgramResult;
using testing_support::RunningProgram;

inline const wchar_t* const kProductFolder = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
inline const wchar_t* const kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Carpentix 7";

// Reaching the wizard is announced by the wizard entry with the installation
// state, one field a line, installKind first; then the frame runs.
inline const std::string kWizardEntry = "wizard\ninstallKind: ";
inline const std::string kFrameRun = "\nframe\n";

inline std::string ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where the transcript's wizard entry begins; npos when the run never
// reached the wizard.
inline std::size_t WizardEntryAt(const std::string& text) {
    if (text.starts_with(kWizardEntry)) return 0;
    const std::size_t found = text.find("\n" + kWizardEntry);
    return found == std::string::npos ? found : found + 1;
}

inline bool ShowsWizard(const std::string& text) {
    return WizardEntryAt(text) != std::string::npos || text.find(kFrameRun) != std::string::npos;
}

inline std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

class InstallerRunTest : public testing_support::MachineTest {
protected:
    fs::path work() const { return machineDirectory().parent_path(); }

    // Starts the installer with its own script and transcript.
    std::unique_ptr<RunningProgram> StartInstaller(const std::string& name, const std::string& script) {
        const fs::path scriptFile = work() / (name + ".script");
        std::ofstream(scriptFile) << script;
        ::setenv("INSTALLER_SCRIPT", scriptFile.c_str(), 1);
        ::setenv("INSTALLER_TRANSCRIPT", transcript(name).c_str(), 1);
        return std::make_unique<RunningProgram>(BuildDirectory() / "InstallCarpentix7.10p",
                                                std::vector<std::string>{});
    }

    ProgramResult RunInstaller(const std::string& script = "") {
        return StartInstaller("installer", script)->Wait();
    }

    fs::path transcript(const std::string& name = "installer") const { return work() / (name + ".transcript"); }

    // Waits until the transcript holds the text (the script view flushes
    // every line).
    bool TranscriptShows(const std::string& name, const std::string& text, int times = 1) const {
        for (int i = 0; i < 300; ++i) {
            const std::string content = ReadText(transcript(name));
            std::size_t found = 0;
            for (auto at = content.find(text); at != std::string::npos; at = content.find(text, at + 1)) ++found;
            if (found >= static_cast<std::size_t>(times)) return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // The stand-in product running from its folder on this machine, counted
    // in the instance counter once it says so.
    std::unique_ptr<RunningProgram> StartProduct() {
        const fs::path folder = host(kProductFolder);
        fs::create_directories(folder);
        fs::copy_file(BuildDirectory() / "product" / "Carpentix.exe", folder / "Carpentix.exe",
                      fs::copy_options::overwrite_existing);
        auto product = std::make_unique<RunningProgram>(folder / "Carpentix.exe", std::vector<std::string>{"/Verbose"});
        for (int i = 0; i < 200 && product->OutputSoFar().find("running;") == std::string::npos; ++i) {
            std::this_thread::sleep_for(25ms);
        }
        EXPECT_NE(product->OutputSoFar().find("running;"), std::string::npos);
        return product;
    }

    void CloseProduct(RunningProgram& product) {
        std::ofstream(host(kProductFolder) / "Carpentix.close") << "";
        EXPECT_EQ(product.Wait().exitCode, 0);
    }

    // An installed main program of the given version (empty: without
    // version resource), registered as an earlier installation would.
    void InstallProgram(const std::string& version) {
        const fs::path program = host(kProductFolder) / "Carpentix.exe";
        fs::create_directories(program.parent_path());
        fs::copy_file(BuildDirectory() / "product" / "Carpentix.exe", program, fs::copy_options::overwrite_existing);
        std::vector<std::string> args{"version", program.string()};
        if (version.empty()) {
            args.push_back("--remove");
        } else {
            for (const char* option : {"--file-version", "--product-version"}) {
                args.push_back(option);
                args.push_back(version);
            }
            for (const char* text : {"--translation", "0409:04b0", "--string", "040904b0:ProductName=Carpentix",
                                     "--string"}) {
                args.push_back(text);
            }
            args.push_back("040904b0:ProductVersion=" + version);
        }
        ASSERT_EQ(testing_support::RunProgram(BuildDirectory() / "tools" / "resstamp", args).exitCode, 0);
        SetText(L"Software\\Quillon", L"Carpentix 7 Path", std::wstring(kProductFolder) + L"\\Carpentix.exe");
    }

    // An earlier installation's uninstall log beside its uninstaller, written
    // as its installer wrote it (UTF-16LE after a byte order mark, CR LF),
    // with the uninstaller registered so that the next installer finds the
    // log. Each entry is given from its kind on ("0103:1 -- C:\X.xml"); the
    // index is added here.
    void WriteEarlierLog(const std::wstring& installText, const std::wstring& shortcutFolder,
                         const std::vector<std::wstring>& entries) {
        const std::wstring folder(kProductFolder);
        const fs::path uninstaller = host(folder) / "Uninstall.exe";
        fs::create_directories(uninstaller.parent_path());
        fs::copy_file(BuildDirectory() / "product" / "Uninstall.exe", uninstaller, fs::copy_options::overwrite_existing);
        SetText(kUninstallKey, L"UninstallString", L"\"" + folder + L"\\Uninstall.exe\"");

        const std::wstring shortcutLine = L"Shortcut Path : " + shortcutFolder;
        std::wstring text = L"// Uninstall Log File v1\r\n"
                            L"// ############ WARNING: Do not delete or modify this file. ############\r\n"
                            L"// Install " + installText + L"\r\n"
                            L"// Install Path : " + folder + L"\r\n"
                            L"// " + shortcutLine + L"\r\n"
                            L"// " + std::wstring(shortcutLine.size(), L'-') + L"\r\n";
        for (std::size_t index = 0; index < entries.size(); ++index) {
            std::wstring number = std::to_wstring(index);
            number.insert(0, number.size() < 4 ? 4 - number.size() : 0, L'0');
            text += number + L":" + entries[index] + L"\r\n";
        }
        const auto bytes = platform::WideToUtf16LeBytes(text, false);
        std::ofstream out(host(folder + L"\\Uninstall.ulog"), std::ios::binary);
        out.write("\xFF\xFE", 2);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // A value of the registry read back; nullopt when the key or the value
    // is missing or of another type.
    static std::optional<std::wstring> RegistryText(platform::HKEY root, const std::wstring& key,
                                                    const wchar_t* name) {
        const auto bytes = RegistryBytes(root, key, name, platform::REG_SZ);
        if (!bytes || bytes->size() < 2) return std::nullopt;
        std::u16string text(bytes->size() / 2 - 1, u'\0');
        for (std::size_t i = 0; i < text.size(); ++i) {
            text[i] = static_cast<char16_t>((*bytes)[2 * i] | ((*bytes)[2 * i + 1] << 8));
        }
        return platform::Utf16ToWide(text);
    }

    static std::optional<platform::DWORD> RegistryDword(platform::HKEY root, const std::wstring& key,
                                                        const wchar_t* name) {
        const auto bytes = RegistryBytes(root, key, name, platform::REG_DWORD);
        if (!bytes || bytes->size() != 4) return std::nullopt;
        platform::DWORD value = 0;
        for (std::size_t i = 4; i-- > 0;) value = (value << 8) | static_cast<platform::DWORD>((*bytes)[i]);
        return value;
    }

    static std::optional<std::vector<platform::BYTE>> RegistryBytes(platform::HKEY root, const std::wstring& key,
                                                                    const wchar_t* name, platform::DWORD wantedType) {
        platform::HKEY handle = nullptr;
        if (platform::RegOpenKeyExW(root, key.c_str(), 0, platform::KEY_READ, &handle) != 0) return std::nullopt;
        platform::DWORD type = 0;
        platform::DWORD size = 0;
        std::optional<std::vector<platform::BYTE>> bytes;
        if (platform::RegQueryValueExW(handle, name, &type, nullptr, &size) == 0 && type == wantedType) {
            bytes.emplace(size);
            if (platform::RegQueryValueExW(handle, name, &type, bytes->data(), &size) != 0) bytes.reset();
        }
        platform::RegCloseKey(handle);
        return bytes;
    }

    static void SetText(const wchar_t* key, const wchar_t* name, const std::wstring& value) {
        const auto bytes = platform::WideToUtf16LeBytes(value, true);
        SetValue(key, name, platform::REG_SZ, bytes.data(), bytes.size());
    }

    static void SetValue(const wchar_t* key, const wchar_t* name, platform::DWORD type, const void* data,
                         std::size_t size) {
        platform::HKEY handle = nullptr;
        ASSERT_EQ(platform::RegCreateKeyExW(platform::HKEY_LOCAL_MACHINE, key, 0, platform::KEY_ALL_ACCESS, &handle,
                                            nullptr),
                  0);
        EXPECT_EQ(platform::RegSetValueExW(handle, name, type, static_cast<const platform::BYTE*>(data),
                                           static_cast<platform::DWORD>(size)),
                  0);
        platform::RegCloseKey(handle);
    }
};

}  // namespace e2e
