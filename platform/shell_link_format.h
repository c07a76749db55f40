// The layout of the Shell Link binary format shared by its writer and reader.
#pragma once

#include <array>
#include <cstddef>

#include "platform/types.h"

namespace platform::shell_link_format {

inline constexpr DWORD kHeaderSize = 0x4C;
// {00021401-0000-0000-C000-000000000046} as stored (little-endian fields).
inline constexpr std::array<std::byte, 16> kLinkClassId{
    std::byte{0x01}, std::byte{0x14}, std::byte{0x02}, std::byte{0x00}, std::byte{0x00}, std::byte{0x00},
    std::byte{0x00}, std::byte{0x00}, std::byte{0xC0}, std::byte{0x00}, std::byte{0x00}, std::byte{0x00},
    std::byte{0x00}, std::byte{0x00}, std::byte{0x00}, std::byte{0x46}};

// Link flags: which structures follow the header.
inline constexpr DWORD kHasLinkTargetIdList = 0x00000001;
inline constexpr DWORD kHasLinkInfo = 0x00000002;
inline constexpr DWORD kHasName = 0x00000004;
inline constexpr DWORD kHasRelativePath = 0x00000008;
inline constexpr DWORD kHasWorkingDir = 0x00000010;
inline constexpr DWORD kHasArguments = 0x00000020;
inline constexpr DWORD kHasIconLocation = 0x00000040;
inline constexpr DWORD kIsUnicode = 0x00000080;

// Offsets within the header.
inline constexpr std::size_t kClassIdOffset = 4;
inline constexpr std::size_t kFlagsOffset = 20;
inline constexpr std::size_t kAttributesOffset = 24;
inline constexpr std::size_t kShowCommandOffset = 60;

// Link information.
inline constexpr DWORD kLinkInfoHeaderSize = 0x1C;
inline constexpr DWORD kLinkInfoHeaderSizeUnicode = 0x24;
inline constexpr DWORD kVolumeIdAndLocalBasePath = 0x1;
inline constexpr DWORD kCommonNetworkRelativeLinkAndPathSuffix = 0x2;
inline constexpr DWORD kVolumeIdHeaderSize = 0x10;
inline constexpr DWORD kDriveFixed = 3;
inline constexpr DWORD kNetworkLinkMinimumSize = 0x14;

// An extra data block shorter than this ends the file.
inline constexpr DWORD kTerminalBlockLimit = 4;

}  // namespace platform::shell_link_format
