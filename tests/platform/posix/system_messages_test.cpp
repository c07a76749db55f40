// The system's message table: the wordings the installer shows, a text for
// every error code the layer reports, and HRESULTs of facility 7.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/error.h"
#include "platform/posix/system_messages.h"

namespace {

using namespace platform;

// Each expected text gets "\r\n" appended, since every message ends with that line break.
TEST(SystemMessages, WordingsShownByTheInstaller) {
    // HRESULTs share the table with Win32 codes once cast to `DWORD`, and `E_ACCESSDENIED` must
    // give the same wording as code 5.
    const std::pair<DWORD, const wchar_t*> cases[] = {
        {0, L"The operation completed successfully."},
        {2, L"The system cannot find the file specified."},
        {3, L"The system cannot find the path specified."},
        {5, L"Access is denied."},
        {32, L"The process cannot access the file because it is being used by another process."},
        {112, L"There is not enough space on the disk."},
        {122, L"The data area passed to a system call is too small."},
        {161, L"The specified path is invalid."},
        {170, L"The requested resource is in use."},
        {183, L"Cannot create a file when that file already exists."},
        {206, L"The filename or extension is too long."},
        {1300, L"Not all privileges or groups referenced are assigned to the caller."},
        {static_cast<DWORD>(E_FAIL), L"Unspecified error"},
        {static_cast<DWORD>(E_UNEXPECTED), L"Catastrophic failure"},
        {static_cast<DWORD>(E_NOTIMPL), L"Not implemented"},
        {static_cast<DWORD>(E_OUTOFMEMORY), L"Not enough memory resources are available to complete this operation."},
        {static_cast<DWORD>(E_INVALIDARG), L"The parameter is incorrect."},
        {static_cast<DWORD>(E_ACCESSDENIED), L"Access is denied."},
    };
    for (const auto& [code, text] : cases) {
        // Hex output keeps failing HRESULTs readable.
        EXPECT_EQ(SystemMessageText(code), std::wstring(text) + L"\r\n") << std::hex << code;
    }
}

TEST(SystemMessages, Facility7HresultsGiveTheTextOfTheirCode) {
    for (const DWORD code : {2u, 5u, 87u, 170u, 1223u}) {
        const auto direct = SystemMessageText(code);
        ASSERT_TRUE(direct) << code;
        // `HRESULT_FROM_WIN32(5)` is 0x80070005, whose low word 5 must give exactly the text of
        // code 5.
        EXPECT_EQ(SystemMessageText(static_cast<DWORD>(HRESULT_FROM_WIN32(code))), direct) << code;
    }
    // Only facility 7 unwraps: the same low word under another facility is unknown.
    EXPECT_EQ(SystemMessageText(0x80080005u), std::nullopt);
    // This one has facility 7, but low word 65535 has no text, so unwrapping still gives nothing.
    EXPECT_EQ(SystemMessageText(0x8007FFFFu), std::nullopt);
    EXPECT_EQ(SystemMessageText(0xFFFFFFFFu), std::nullopt);
}

// Four `parent_path` steps drop the file name, then posix, platform and tests, leaving the source
// root; if the file cannot be opened the result is empty, which the assert below reports.
std::string ReadErrorHeader() {
    // This file lives in tests/platform/posix; the header in platform/.
    const auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    std::ifstream in(root / "platform" / "error.h");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(SystemMessages, EveryCodeOfTheLayerHasOneLineOfText) {
    const std::string header = ReadErrorHeader();
    ASSERT_FALSE(header.empty()) << "platform/error.h not found from " << __FILE__;

    // Only constants written in exactly these forms are found and others are skipped, so the check
    // that `checked` is above zero catches a header the patterns no longer match at all.
    const std::regex errorCode(R"(inline constexpr DWORD (ERROR_\w+) = (\d+);)");
    const std::regex hresult(R"(inline constexpr HRESULT (E_\w+) = static_cast<HRESULT>\((0x[0-9A-Fa-f]+)u\);)");
    int checked = 0;
    for (const auto& [pattern, base] : {std::pair{errorCode, 10}, std::pair{hresult, 16}}) {
        for (auto it = std::sregex_iterator(header.begin(), header.end(), pattern); it != std::sregex_iterator(); ++it) {
            const std::string name = (*it)[1];
            // Error codes are decimal, while the HRESULTs are read as base 16, where `stoul`
            // accepts the "0x" prefix.
            const auto code = static_cast<DWORD>(std::stoul((*it)[2], nullptr, base));
            const auto text = SystemMessageText(code);
            ++checked;
            if (!text) {
                ADD_FAILURE() << name << " (" << code << ") has no system text";
                continue;
            }
            // Longer than 3 means at least two characters of text before the "\r\n".
            EXPECT_GT(text->size(), 3u) << name;
            EXPECT_TRUE(text->ends_with(L"\r\n")) << name;
            // The first CR or LF must be the final pair: "Ab\r\n" has size 4 and its first break
            // at 2, while an embedded line break would be found earlier.
            EXPECT_EQ(text->find_first_of(L"\r\n"), text->size() - 2) << name << ": one line only";
        }
    }
    EXPECT_GT(checked, 0) << "no constants recognised in platform/error.h";
}

}  // namespace
