// The real windows: the View realised with Qt 6 Widgets. The application
// object is created on first need (first message box or frame), with the
// program's name as its only argument, unless one exists already.
#pragma once

#include <memory>

#include "ui/view.h"

namespace ui {

class QtView : public View {
public:
    QtView();
    ~QtView() override;
    QtView(const QtView&) = delete;
    QtView& operator=(const QtView&) = delete;

    // Makes sure there is an application object. False when the system has
    // no display to show windows on (message boxes then go to standard error
    // and are answered as if closed).
    bool EnsureApplication();

    app::MessageResult ShowMessageBox(const app::MessageBoxRequest& request) override;
    // Until the wizard exists: an information box listing the installation
    // state.
    void RunWizard(app::InstallState& state) override;

    // The frame's controls are the child widgets whose object name is their
    // control id in decimal; pages are child widgets of the frame.
    void SetCaption(const std::wstring& text) override;
    void SetLargeIcon(int iconResource) override;
    bool CreatePage(int page, int layoutId) override;
    void ShowPage(int page, bool visible) override;
    std::optional<Rect> ControlRect(ControlRef control) const override;
    void MoveControl(ControlRef control, const Rect& rect) override;
    void SetControlText(ControlRef control, const std::wstring& text) override;
    void EnableControl(ControlRef control, bool enabled) override;
    bool IsControlEnabled(ControlRef control) const override;
    void SetDefaultButton(int buttonId) override;
    bool HasSystemMenu() const override { return true; }
    void AppendSystemMenuSeparator() override;
    void SetSystemMenuEntry(int command, const std::wstring& text) override;
    void DeleteSystemMenuEntry(int command) override;
    void EnableSystemMenuEntry(int command, bool enabled) override;
    int RunFrame(FrameEvents& events) override;
    void EndFrame(int result) override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

std::unique_ptr<View> CreateQtView();

}  // namespace ui
