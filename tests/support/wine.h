// What the tests need to know of Wine, when they run under it.
#pragma once

#include <optional>
#include <string>

#include <gtest/gtest.h>

namespace testing_support {

// Wine's ntdll exports its version; Windows' does not.
bool RunningUnderWine();

// The same file or folder as a C: path, reached through Wine's Z: drive (the
// host's root) by way of the prefix's drive_c folder; nullopt outside Wine
// or for a path not on C:.
std::optional<std::wstring> WineHostDrivePath(const std::wstring& windowsPath);

}  // namespace testing_support

// A test of documented Windows behaviour that Wine does not have skips under
// Wine, naming how Wine departs; the README keeps the list of them.
#define SKIP_UNDER_WINE(deviation)                                                    \
    do {                                                                             \
        if (::testing_support::RunningUnderWine()) {                                 \
            GTEST_SKIP() << "Wine deviation: " << (deviation);                       \
        }                                                                            \
    } while (false)
