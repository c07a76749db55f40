// The installer's entry point: the composition root that puts the screen,
// the process checks and the application object together. Any command-line
// arguments are ignored.

#include <memory>

#include "app/install_app.h"
#include "app/no_earlier_log.h"
#include "app/system_checks.h"
#include "ui/qt/qt_view.h"
#include "ui/view_factory.h"

int main() {
    const std::unique_ptr<ui::View> view = ui::CreateView(ui::CreateQtView);

    // Both end the process themselves when the machine cannot run the
    // installer (exit codes 1 and -11).
    app::CheckProcessor(*view);
    app::InitializeProcess(*view);

    // The journal's reading of an earlier uninstall log arrives with the
    // journal; until then there is none to read.
    app::NoEarlierLog journal;
    app::CInstallApp application(*view, journal);
    application.InitInstance();
    return 0;
}
