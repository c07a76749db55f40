// The installer's entry point: the composition root that puts the screen,
// the process checks, the change journal, the application object and the
// wizard together. Any command-line arguments are ignored.

#include <memory>

#include "app/install_app.h"
#include "app/system_checks.h"
#include "engine/install_sequence.h"
#include "journal/change_journal.h"
#include "ui/qt/qt_view.h"
#include "ui/view_factory.h"
#include "ui/wizard_run.h"

int main() {
    const std::unique_ptr<ui::Screen> created = ui::CreateView(ui::CreateQtView);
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
