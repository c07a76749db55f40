#include "ui/wizard_run.h"

#include <memory>

#include "ui/about_dlg.h"
#include "ui/dlg_end.h"
#include "ui/dlg_install.h"
#include "ui/dlg_mode.h"
#include "ui/dlg_path.h"
#include "ui/dlg_shortcut.h"
#include "ui/dlg_start.h"
#include "ui/install_dlg.h"

namespace ui {

int RunWizard(View& view, app::MessageBoxes& boxes, app::InstallState& state, engine::Installation& installation) {
    view.AnnounceWizard(app::DescribeInstallState(state));

    // The start page reloads the frame's texts after a language change; the
    // frame exists by the time the user can make one.
    CInstallDlg* frame = nullptr;
    auto install = std::make_unique<CDlgInstall>(view, state, installation);
    CDlgInstall& installPage = *install;
    WizardPages pages{
        std::make_unique<CDlgStart>(view, boxes, state, [&frame] { frame->ReloadTexts(); }),
        std::make_unique<CDlgMode>(view, state),
        std::make_unique<CDlgPath>(view, boxes, state),
        std::make_unique<CDlgShortcut>(view, boxes, state),
        std::move(install),
        std::make_unique<CDlgEnd>(view, state),
    };
    CAboutDlg about(view);
    CInstallDlg dialog(view, boxes, state, std::move(pages), installPage, [&about] { about.DoModal(); });
    frame = &dialog;
    return dialog.Run();
}

}  // namespace ui
