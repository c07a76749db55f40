// The documented style values of windows and dialog controls that the views
// read from dialog templates.
#pragma once

#include "platform/types.h"

namespace ui::style {

using platform::DWORD;

// Every window.
inline constexpr DWORD kVisible = 0x10000000;
inline constexpr DWORD kDisabled = 0x08000000;
inline constexpr DWORD kBorder = 0x00800000;
inline constexpr DWORD kVerticalScroll = 0x00200000;
inline constexpr DWORD kGroup = 0x00020000;
// Extended styles.
inline constexpr DWORD kClientEdgeEx = 0x00000200;
inline constexpr DWORD kStaticEdgeEx = 0x00020000;

// Buttons: the type in the low bits.
inline constexpr DWORD kButtonTypeMask = 0x0F;
inline constexpr DWORD kDefaultPushButton = 0x01;

// Statics: the type in the low bits, and the sunken edge.
inline constexpr DWORD kStaticTypeMask = 0x1F;
inline constexpr DWORD kStaticCentre = 0x01;
inline constexpr DWORD kStaticRight = 0x02;
inline constexpr DWORD kStaticIcon = 0x03;
inline constexpr DWORD kStaticWhiteRect = 0x06;
inline constexpr DWORD kStaticLeftNoWrap = 0x0C;
inline constexpr DWORD kStaticEtchedHorizontal = 0x10;
inline constexpr DWORD kStaticEtchedVertical = 0x11;
inline constexpr DWORD kStaticSunken = 0x1000;

// Edit fields.
inline constexpr DWORD kEditMultiLine = 0x0004;
inline constexpr DWORD kEditReadOnly = 0x0800;

}  // namespace ui::style
