// What the wizard frame asks of each of its pages. A page owns its controls
// and the fields of the installation state it edits; the frame decides the
// order, the buttons and when the installation runs.
#pragma once

#include "ui/view.h"

namespace ui {

class WizardPage {
public:
    virtual ~WizardPage() = default;

    // Once, right after the frame has made the page's window from its layout.
    virtual void Create() {}

    // Sets every fixed text of the page from the string table in the
    // current language.
    virtual void LoadTexts() = 0;
    // After the frame has given the page the common page size: widens (and
    // where the page says so heightens or moves down) its controls by the
    // page's own growth, in pixels.
    virtual void Stretch(int dx, int dy) = 0;
    // save = false fills the controls from the installation state; save =
    // true validates them and stores them, false (after telling the user
    // why) when a value is refused.
    virtual bool ExchangeData(bool save) = 0;
    // The user acted on one of the page's controls.
    virtual void OnControlEvent(int /*controlId*/, ControlEvent /*event*/) {}
};

// The installation as the frame starts it from the install page: true when
// it is complete.
class Installer {
public:
    virtual ~Installer() = default;
    virtual bool DoInstall() = 0;
};

}  // namespace ui
