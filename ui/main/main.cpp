// The installer's entry point: the composition root that puts the screen,
// the process checks and the application object together. Any command-line
// arguments are ignored.

#include <memory>

#include "app/install_app.h"
#include "app/system_checks.h"
#include "journal/change_journal.h"
#include "ui/qt/qt_view.h"
#include "ui/view_factory.h"

int main() {
    const std::unique_ptr<ui::View> view = ui::CreateView(ui::CreateQtView);

    // Both end the process themselves when the machine cannot run the
    // installer (exit codes 1 and -11).
    app::CheckProcessor(*view);
    app::InitializeProcess(*view);

    // The change journal of the run; start-up reads the earlier
    // installation's uninstall log into it.
    journal::CChangeJournal journal;
    app::CInstallApp application(*view, journal);
    application.InitInstance();
    return 0;
}
