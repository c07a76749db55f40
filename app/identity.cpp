#include "app/identity.h"

#include <array>
#include <stdexcept>

#include "platform/path.h"
#include "platform/shell.h"

namespace app {

namespace {

// The display name is the product name and version text joined by a blank.
constexpr bool DisplayNameIsConsistent() {
    return kProductDisplayNameWithVersion.size() == kProductName.size() + 1 + kProductVersionText.size() &&
           kProductDisplayNameWithVersion.starts_with(kProductName) &&
           kProductDisplayNameWithVersion[kProductName.size()] == L' ' &&
           kProductDisplayNameWithVersion.ends_with(kProductVersionText);
}
static_assert(DisplayNameIsConsistent());
static_assert(kProductFileVersion == PackVersion(7, 10, 16, 1));
static_assert(kProductCode == 775);

struct ProductRow {
    std::uint16_t code;
    std::wstring_view keyName;
};

// The maker's products: family in the high byte, major version in the low.
constexpr std::array<ProductRow, 7> kProducts{{
    {0x0105, L"Quillon Sketchpad 5"},
    {0x0106, L"Quillon Sketchpad 6"},
    {0x0203, L"Joinerie 3"},
    {0x0305, L"Carpentix 5"},
    {0x0306, L"Carpentix 6"},
    {0x0307, L"Carpentix 7"},
    {0x0401, L"Quillon Cutlist 1"},
}};

}  // namespace

std::wstring ProductKeyName(std::uint16_t productCode) {
    for (const ProductRow& row : kProducts) {
        if (row.code == productCode) return std::wstring(row.keyName);
    }
    throw std::logic_error("unknown product code " + std::to_string(productCode));
}

std::wstring ProductFolderBelow(int csidl, std::uint16_t productCode) {
    std::array<wchar_t, platform::MAX_PATH> path{};
    if (platform::FAILED(
            platform::SHGetFolderPathW(nullptr, csidl, nullptr, platform::SHGFP_TYPE_CURRENT, path.data()))) {
        return {};
    }
    const std::wstring company(kCompanyName);
    const std::wstring product = ProductKeyName(productCode);
    if (!platform::PathAppendW(path.data(), company.c_str()) || !platform::PathAppendW(path.data(), product.c_str())) {
        return {};
    }
    path.back() = L'\0';
    return std::wstring(path.data());
}

}  // namespace app
