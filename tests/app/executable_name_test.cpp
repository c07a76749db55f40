// The name a program goes by until it has a title: its file name without
// ".exe", and without nothing else.

#include "app/executable_name.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

TEST(ProgramBaseName, OnlyExeIsTakenAsTheExtension) {
    const struct {
        const wchar_t* fileName;
        const wchar_t* baseName;
    } cases[] = {
        {L"InstallCarpentix7.10p", L"InstallCarpentix7.10p"},  // a host program has no ".exe"
        {L"InstallCarpentix7.10p.exe", L"InstallCarpentix7.10p"},
        {L"Uninstall.EXE", L"Uninstall"},
        {L"DSetup.dll", L"DSetup.dll"},
        {L".exe", L".exe"},
        {L"", L""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::ProgramBaseName(c.fileName), c.baseName) << platform::WideToUtf8(c.fileName);
    }
}

}  // namespace
