// The installation as the wizard's install page runs it: everything from the
// temporary work folder to the uninstall log, reported on the page. True
// when the installation is complete.
#pragma once

#include "engine/install_page.h"

namespace engine {

class Installation {
public:
    virtual ~Installation() = default;
    virtual bool DoInstall(InstallPage& page) = 0;
};

}  // namespace engine
