// The installer's entry point: the composition root that puts the screen,
// the process checks, the change journal, the application object and the
// wizard together. Any command-line arguments are ignored.

#include <iostream>
#include <memory>

#include "app/install_app.h"
#include "app/system_checks.h"
#include "engine/install_sequence.h"
#include "journal/change_journal.h"
#include "platform/library_search.h"
#include "ui/script/trusted_files.h"
#include "ui/view_factory.h"
#include "ui/windowed_view.h"
#include "ui/wizard_run.h"

// Ends the run when there is neither a display nor a terminal to ask on.
constexpr int kNoScreen = 3;
// Ends the run when the script or transcript the environment names may not
// be used: an unattended run must not fall back to a wizard nobody answers.
constexpr int kRefusedScriptFile = 4;

int main() {
    // Before anything loads a library: none beside the installer (in the
    // user's downloads) may load into the elevated run.
    platform::LimitLibrarySearchToSystemFolder();
    std::unique_ptr<ui::Screen> created;
    try {
        created = ui::CreateView(ui::CreateWindowedView);
    } catch (const ui::script::RefusedFile& refused) {
        std::cerr << "script-error: " << refused.what() << "\n";
        return kRefusedScriptFile;
    }
    if (!created) {
        std::cerr << "installer: no display and no terminal to show the wizard on; set INSTALLER_SCRIPT to a script "
                     "file for an unattended run\n";
        return kNoScreen;
    }
    ui::Screen& screen = *created;

    // Both end the process themselves when the machine cannot run the
    // installer (exit codes 1 and -11).
    app::CheckProcessor(screen);
    app::InitializeProcess(screen);

    // The change journal of the run, owned here for the whole run; start-up
    // reads the earlier installation's uninstall log into it.
    journal::CChangeJournal journal;
    app::CInstallApp application(screen, journal, [&screen, &journal](app::InstallState& state) {
        engine::InstallSequence installation(state, journal);
        ui::RunWizard(screen, screen, state, installation);
    });
    application.InitInstance();
    return 0;
}
