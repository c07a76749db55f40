// Security attributes that open a named system object to Everyone, so the
// installer, the product and its uninstaller of every logged-on user share
// the same object.
#pragma once

#include <vector>

#include "platform/security.h"
#include "platform/types.h"

namespace app {

class EveryoneAccess {
public:
    // An access list with one entry allowing Everyone `rights`.
    explicit EveryoneAccess(platform::DWORD rights);
    EveryoneAccess(const EveryoneAccess&) = delete;
    EveryoneAccess& operator=(const EveryoneAccess&) = delete;

    // nullptr when the descriptor could not be built: the object is then
    // created with the system's default security, which still works for the
    // user's own processes.
    const platform::SECURITY_ATTRIBUTES* attributes() const { return built_ ? &attributes_ : nullptr; }

private:
    bool Build(platform::DWORD rights);

    // DWORD storage keeps the binary structures aligned.
    std::vector<platform::DWORD> acl_;
    std::vector<platform::DWORD> descriptor_;
    platform::SECURITY_ATTRIBUTES attributes_;
    bool built_ = false;
};

}  // namespace app
