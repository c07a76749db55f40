// Reader of version resources: the installer's own (its engine version and
// application identity) and those of other files (the version and display
// name of an installed main program).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/resources.h"

namespace app {

class VersionInfo {
public:
    // The running executable's version resource 1; its bytes are loaded once
    // per process and shared by every such object.
    VersionInfo();
    // The version information of a file, copied into this object. A file
    // without it, or one that cannot be read, gives an empty object.
    explicit VersionInfo(std::wstring_view filePath);

    bool IsEmpty() const { return data_.empty(); }
    bool HasFixedPart() const { return fixed_.has_value(); }
    // Packed file version of the fixed part; 0 without one.
    std::uint64_t FileVersion() const;
    // "040904b0"-style keys of the translations in code page 1200, in the
    // order of the resource's translation table.
    const std::vector<std::wstring>& TranslationKeys() const { return keys_; }

    // A string of the first Unicode translation; empty when absent.
    std::wstring String(std::wstring_view name) const;
    std::wstring ProductName() const { return String(L"ProductName"); }
    std::wstring ProductVersion() const { return String(L"ProductVersion"); }
    std::wstring DisplayName() const { return ProductName(); }
    // Display name and version, decorated by the pre-release, private-build
    // and debug flags of the fixed part.
    std::wstring DisplayNameWithVersion() const;

private:
    void ReadStructure();

    std::shared_ptr<const std::vector<std::byte>> owned_;  // file copies; shared by copies of this object
    std::span<const std::byte> data_;
    std::optional<platform::VS_FIXEDFILEINFO> fixed_;
    std::vector<std::wstring> keys_;
};

// The identity the installer shares with its product ("Carpentix7"): the
// own version resource's ApplicationId, else its ProductName, else the
// executable's name without extension. Settled on first use.
const std::wstring& ApplicationIdentity();

}  // namespace app
