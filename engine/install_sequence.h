// The installation itself, in its fixed order: the temporary work folder,
// the package verified and extracted with every file recorded, the programs
// made read-only, shortcuts, the graphics runtime, the uninstall
// registration and the program's location, the product's registration run,
// the uninstall log, and the clean-up. Only a failure before or during the
// extraction fails the run, and it is rolled back completely; a later step
// that fails is shown as failed and the run goes on.
#pragma once

#include <functional>
#include <istream>
#include <memory>

#include "app/install_state.h"
#include "engine/installation.h"
#include "journal/change_journal.h"

namespace engine {

// Opens the package to install; the installer's own resource by default.
using PackageOpener = std::function<std::unique_ptr<std::istream>()>;

class InstallSequence : public Installation {
public:
    InstallSequence(app::InstallState& state, journal::CChangeJournal& journal, PackageOpener openPackage = {});

    bool DoInstall(InstallPage& page) override;

private:
    app::InstallState& state_;
    journal::CChangeJournal& journal_;
    PackageOpener openPackage_;
};

}  // namespace engine
