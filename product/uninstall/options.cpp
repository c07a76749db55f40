/*
 * Sets an option for each switch found among the arguments, ignoring letter case. Index 0, the
 * program's name, is skipped; unknown arguments and repeated switches change nothing.
 */
#include "product/uninstall/options.h"

#include <cstddef>

#include "platform/text.h"

namespace uninstall {

Options ParseOptions(const std::vector<std::wstring>& arguments) {
    Options options;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        if (platform::EqualsIgnoreCase(arguments[i], L"/Verbose")) options.verbose = true;
        if (platform::EqualsIgnoreCase(arguments[i], L"/RemoveUserData")) options.removeUserData = true;
    }
    return options;
}

}  // namespace uninstall
