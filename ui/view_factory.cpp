#include "ui/view_factory.h"

#include "ui/script/script_view.h"

namespace ui {

std::unique_ptr<Screen> CreateView(const WindowedViewFactory& createWindowedView) {
    if (std::unique_ptr<ScriptView> scripted = ScriptViewFromEnvironment()) return scripted;
    return createWindowedView ? createWindowedView() : nullptr;
}

}  // namespace ui
