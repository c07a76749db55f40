// The wizard's run: start-up's last step, once the installation state is
// filled. Written once here for every realisation of the screen.
#pragma once

#include "app/install_state.h"
#include "app/message_boxes.h"
#include "ui/view.h"

namespace ui {

// Runs the wizard over the state and returns when it is closed. It first
// announces the wizard with the state to the view. Until the wizard's pages
// exist it stands in for them with an information box, captioned with the
// application title, that lists the state as "name: value" lines.
void RunWizard(View& view, app::MessageBoxes& boxes, app::InstallState& state);

}  // namespace ui
