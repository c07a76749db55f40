// The DACL of a descriptor in the security descriptor string format, from
// its parts in their binary Windows form: "D:" with P (protected), AR
// (auto-inherit requested), AI (auto-inherited), then each ACE as
// "(type;flags;rights;;;account)". Rights are one of the composite
// abbreviations when the mask equals it, else the one-bit abbreviations
// from the lowest bit up, else hexadecimal; accounts are their two-letter
// alias when they have one, else the SID's "S-1-..." text.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/security.h"

namespace platform {

// control: the descriptor's control bits. aces: the DACL's ACEs in order,
// each whole; nullopt for a null DACL ("NO_ACCESS_CONTROL").
std::wstring SddlOfDacl(SECURITY_DESCRIPTOR_CONTROL control,
                        const std::optional<std::vector<std::span<const BYTE>>>& aces);

}  // namespace platform
