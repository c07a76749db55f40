// Message formats whose result Windows leaves open: the machine keeps a
// line break of the format as it is written, drops a '%' that ends the
// format, and reads "%%" as '%' even when inserts are ignored.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/locale.h"

namespace {

using namespace platform;

std::optional<std::wstring> Format(const std::wstring& format, DWORD extraFlags = 0) {
    return FormatMessageW(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY | extraFlags, format, 0, 0);
}

TEST(MachineFormatMessage, OpenFormsAsTheMachineReadsThem) {
    EXPECT_EQ(Format(L"kept\r\nbreak\n"), L"kept\r\nbreak\n");
    EXPECT_EQ(Format(L"lone %"), L"lone ");
    EXPECT_EQ(Format(L"%1 and %2!d!%n%%", FORMAT_MESSAGE_IGNORE_INSERTS), L"%1 and %2!d!\r\n%");
}

}  // namespace
