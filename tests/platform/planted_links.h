// Links planted past the layer, as a standard user plants them in a folder
// of theirs where the elevated installer later writes: a junction or a
// symbolic link to another folder. On our machine both are the host's
// symbolic link, the one kind of link it has.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace testing_support {

enum class LinkKind { Junction, SymbolicLink };

inline std::ostream& operator<<(std::ostream& out, LinkKind kind) {
    return out << (kind == LinkKind::Junction ? "Junction" : "SymbolicLink");
}

struct PlantedLink {
    bool planted = false;
    // Refused for want of the privilege symbolic links need on Windows.
    bool wantsPrivilege = false;
    std::string failure;
};

// Makes the absent `link` lead to the folder `target` (both as
// MachineTest::host names them).
PlantedLink PlantFolderLink(LinkKind kind, const std::filesystem::path& link, const std::filesystem::path& target);

// Whether the entry is (still) a link, not whatever it leads to.
bool IsLink(const std::filesystem::path& path);

// Takes a planted link away, leaving what it leads to.
void RemoveLink(const std::filesystem::path& path);

}  // namespace testing_support
