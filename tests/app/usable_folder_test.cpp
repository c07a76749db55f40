// Which folders can take the installation: full paths of characters a path
// can hold, without dot elements; anything else would land wherever the
// installer runs, or in another folder than the one shown.

#include "app/usable_folder.h"

#include <gtest/gtest.h>

#include "platform/text.h"

namespace {

TEST(UsableInstallFolder, OnlyFullPathsOfPathCharacters) {
    const struct {
        const wchar_t* folder;
        bool usable;
    } cases[] = {
        {L"C:\\Program Files (x86)\\Quillon\\Carpentix 7", true},
        {L"D:\\", true},
        {L"\\\\server\\share\\Carpentix", true},
        {L"", false},
        {L"Carpentix 7", false},
        {L"C:Carpentix", false},
        {L"\\Carpentix", false},
        {L"C:\\Quillon\\Car|pentix", false},
        {L"C:\\Quillon\\Car?pentix", false},
        {L"C:\\Quillon\\a:b", false},
        {L"C:\\Quillon\\tab\there", false},
        {L"C:\\Tools\\..\\Windows", false},
        {L"C:\\Tools\\.\\x", false},
        {L"C:\\Tools\\..", false},
        {L"C:\\Tools\\...x", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::IsUsableInstallFolder(c.folder), c.usable) << platform::WideToUtf8(c.folder);
    }
}

}  // namespace
