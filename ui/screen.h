// The screen of a run: one realisation offers both the frame with its pages
// (View) and message boxes, which start-up shows before any frame exists.
// The factory hands it out under this one name.
#pragma once

#include "app/message_boxes.h"
#include "ui/view.h"

namespace ui {

class Screen : public View, public app::MessageBoxes {};

}  // namespace ui
