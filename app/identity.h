// The product's identity: the names and numbers by which the installer
// recognises its product in the registry, in folders, in the version of an
// installed main program and in the system-wide objects it shares with it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

inline constexpr std::wstring_view kProductName = L"Carpentix";
inline constexpr std::wstring_view kProductVersionText = L"7.10p";
inline constexpr std::wstring_view kProductDisplayNameWithVersion = L"Carpentix 7.10p";
// 7.10.16.1 as four 16-bit parts, the most significant first.
inline constexpr std::uint64_t kProductFileVersion = 0x0007000A00100001ull;
inline constexpr std::wstring_view kProductFileVersionText = L"7.10.16.1";
// Product family in the high byte, major version in the low byte.
inline constexpr std::uint16_t kProductCode = 0x0307;
inline constexpr std::wstring_view kCompanyName = L"Quillon";
// The maker's contact, shown with the product in the system's list of
// installed programs: its web site and its support telephone number.
inline constexpr std::wstring_view kMakerWebAddress = L"https://www.quillon.example";
inline constexpr std::wstring_view kMakerTelephone = L"+1 555 0100";
// Names the system-wide objects shared by installer, product and uninstaller.
inline constexpr std::wstring_view kApplicationIdentity = L"Carpentix7";

// The name under which a product of the maker is registered (its Uninstall
// subkey and folder names). A code missing from the maker's table is a
// programming error: std::logic_error.
std::wstring ProductKeyName(std::uint16_t productCode = kProductCode);

// A known folder (CSIDL) + "\Quillon" + "\<product key name>"; empty when
// the system cannot name the folder or the result does not fit a path.
std::wstring ProductFolderBelow(int csidl, std::uint16_t productCode = kProductCode);

// The packed version a.b.c.d.
constexpr std::uint64_t PackVersion(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
    return (std::uint64_t{a} << 48) | (std::uint64_t{b} << 32) | (std::uint64_t{c} << 16) | std::uint64_t{d};
}

}  // namespace app
