// An earlier-log reader that finds nothing: start-up then keeps the default
// folders. Stands in until the change journal reads uninstall logs.
#pragma once

#include <optional>
#include <string>

#include "app/install_state.h"

namespace app {

class NoEarlierLog : public EarlierLog {
public:
    void ReadLog(const std::optional<std::wstring>& path) override;
    std::wstring earlierInstallFolder() const override { return {}; }
    std::wstring earlierShortcutFolder() const override { return {}; }
};

}  // namespace app
