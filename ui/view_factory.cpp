/*
 * Picks the run's screen: a script view named by the environment first, then the given windowed
 * factory when a display exists and the factory is set, else the terminal view.
 */
#include "ui/view_factory.h"

#include "platform/desktop.h"
#include "ui/script/script_view.h"
#include "ui/terminal/terminal_view.h"

namespace ui {

bool HasDisplay() { return platform::HasDesktop(); }

std::unique_ptr<Screen> CreateView(const WindowedViewFactory& createWindowedView) {
    if (std::unique_ptr<ScriptView> scripted = ScriptViewFromEnvironment()) return scripted;
    if (HasDisplay() && createWindowedView) return createWindowedView();
    return terminal::CreateTerminalView();
}

}  // namespace ui
