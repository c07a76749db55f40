#include "product/uninstall/path_rule.h"

#include "platform/path.h"

namespace uninstall {

std::optional<std::wstring> RefusalOf(std::wstring_view path) {
    // "C:x" and "\x" lean on the current folder too.
    if (!platform::IsAbsolutePath(path)) return L"not a full path";
    if (platform::HasDotElement(path)) return L"a path with \".\" or \"..\" elements";
    return std::nullopt;
}

}  // namespace uninstall
