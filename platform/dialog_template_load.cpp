// Finding a dialog resource, apart from the template reader itself so that
// the reader can be built alone (the fuzz target has no resources to find).
#include <string>
#include <utility>

#include "platform/dialog_template.h"

namespace platform {

std::optional<DialogTemplate> LoadDialogTemplate(HMODULE module, WORD id, std::string* error) {
    const std::string name = "dialog resource " + std::to_string(id);
    const HRSRC found = FindResourceW(module, ResourceName(id), ResourceName(RT_DIALOG));
    std::string reason = name + " not found";
    if (found != nullptr) {
        auto dialog = ParseDialogTemplate(ResourceBytes(module, found), &reason);
        if (dialog) return dialog;
        reason = name + ": " + reason;
    }
    if (error != nullptr) *error = std::move(reason);
    return std::nullopt;
}

}  // namespace platform
