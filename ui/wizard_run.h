// The wizard's run: start-up's last step, once the installation state is
// filled. Written once here for every realisation of the screen.
#pragma once

#include "app/install_state.h"
#include "app/message_boxes.h"
#include "engine/installation.h"
#include "ui/view.h"

namespace ui {

// Announces the wizard with the state to the view, then runs the frame with
// its six pages and the About box modally; the install page runs the
// installation given. Returns OK (1) when the installation is complete at
// the moment the frame closes, Cancel (2) otherwise.
int RunWizard(View& view, app::MessageBoxes& boxes, app::InstallState& state, engine::Installation& installation);

}  // namespace ui
