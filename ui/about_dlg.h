// The About box, opened from the frame's system menu: the installer's name
// and version, its copyright, and the maker's contact lines.
#pragma once

#include "ui/view.h"

namespace ui {

inline constexpr int kAboutDialog = 100;
// The box's OK button, its only way out.
inline constexpr int kAboutOkButton = 1;

class CAboutDlg {
public:
    explicit CAboutDlg(View& view) : view_(view) {}

    // Shows the box modally; returns when it is closed.
    void DoModal();

    // What the box shows: the caption and the texts that replace the
    // layout's, from the string table and the installer's own version.
    static AboutBox Content();

private:
    View& view_;
};

}  // namespace ui
