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

// What the installer runs until the installation sequence is built: it
// reports the installation as failed, with the code of an unexpected error.
class UnavailableInstallation : public Installation {
public:
    bool DoInstall(InstallPage& page) override;
};

}  // namespace engine
