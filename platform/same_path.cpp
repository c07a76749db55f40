#include "platform/same_path.h"

#include <optional>
#include <string>

#include "platform/file.h"
#include "platform/handle.h"
#include "platform/path.h"
#include "platform/text.h"

namespace platform {

namespace {

// Volume serial number and file index: together they identify one object.
struct ObjectId {
    DWORD volume = 0;
    DWORD indexHigh = 0;
    DWORD indexLow = 0;

    bool operator==(const ObjectId&) const = default;
};

// The identity of an existing file or folder; nullopt when it cannot be
// opened or asked. Access 0 and full sharing so that files held open by
// others (or by us) can still be examined; folders need backup semantics.
std::optional<ObjectId> IdentityOf(std::wstring_view path) {
    const std::wstring text(path);
    UniqueHandle handle(CreateFileW(text.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS));
    if (!handle) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle.get(), &information)) return std::nullopt;
    return ObjectId{information.dwVolumeSerialNumber, information.nFileIndexHigh, information.nFileIndexLow};
}

bool SameElement(std::wstring_view a, std::wstring_view b) {
    return a.size() == b.size() && EqualsIgnoreCase(a, b);
}

// Full paths compared element by element, each without regard to case.
bool SameFullPath(std::wstring_view a, std::wstring_view b) {
    const PathElements left = SplitPath(GetFullPath(a));
    const PathElements right = SplitPath(GetFullPath(b));
    if (left.rootSeparator != right.rootSeparator || !SameElement(left.rootName, right.rootName) ||
        left.names.size() != right.names.size()) {
        return false;
    }
    for (std::size_t i = 0; i < left.names.size(); ++i) {
        if (!SameElement(left.names[i], right.names[i])) return false;
    }
    return true;
}

}  // namespace

bool IsSamePath(std::wstring_view a, std::wstring_view b) {
    if (SplitPath(a) == SplitPath(b)) return true;
    const auto left = IdentityOf(a);
    const auto right = left ? IdentityOf(b) : std::nullopt;
    if (left && right) return *left == *right;
    return SameFullPath(a, b);
}

}  // namespace platform
