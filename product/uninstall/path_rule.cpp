#include "product/uninstall/path_rule.h"

#include "platform/path.h"

namespace uninstall {

namespace {

// Every element between separators counts, those of a server and share
// name or a device prefix too ("\\.\C:\...").
bool HasDotElement(std::wstring_view path) {
    std::size_t start = 0;
    for (std::size_t at = 0; at <= path.size(); ++at) {
        if (at < path.size() && !platform::IsSeparator(path[at])) continue;
        const std::wstring_view element = path.substr(start, at - start);
        if (element == L"." || element == L"..") return true;
        start = at + 1;
    }
    return false;
}

}  // namespace

std::optional<std::wstring> RefusalOf(std::wstring_view path) {
    // "C:x" and "\x" lean on the current folder too.
    if (!platform::IsAbsolutePath(path)) return L"not a full path";
    if (HasDotElement(path)) return L"a path with \".\" or \"..\" elements";
    return std::nullopt;
}

}  // namespace uninstall
