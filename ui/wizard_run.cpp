#include "ui/wizard_run.h"

#include <string>

#include "app/texts.h"
#include "platform/text.h"

namespace ui {

namespace {

// The installer's texts break lines with "\r\n".
std::wstring StateText(const app::InstallState& state) {
    std::wstring text;
    for (const auto& [name, value] : app::DescribeInstallState(state)) {
        if (!text.empty()) text += L"\r\n";
        text += platform::Utf8ToWide(name + ": " + value);
    }
    return text;
}

}  // namespace

void RunWizard(View& view, app::MessageBoxes& boxes, app::InstallState& state) {
    view.AnnounceWizard(app::DescribeInstallState(state));
    app::MessageBoxRequest request;
    request.text = StateText(state);
    request.caption = app::CurrentApplicationTitle();
    request.icon = app::MessageIcon::Information;
    request.buttons = app::MessageButtons::Ok;
    boxes.ShowMessageBox(request);
}

}  // namespace ui
