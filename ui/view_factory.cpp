#include "ui/view_factory.h"

#include <cstdlib>

#include "ui/script/script_view.h"
#include "ui/terminal/terminal_view.h"

namespace ui {

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool HasDisplay() { return IsSet("QT_QPA_PLATFORM") || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY"); }

std::unique_ptr<Screen> CreateView(const WindowedViewFactory& createWindowedView) {
    if (std::unique_ptr<ScriptView> scripted = ScriptViewFromEnvironment()) return scripted;
    if (HasDisplay() && createWindowedView) return createWindowedView();
    return terminal::CreateTerminalView();
}

}  // namespace ui
