// What every page does with its own controls: set their texts and move them
// when the frame stretches the page. A page's controls are named by their
// ids in its dialog layout.
#pragma once

#include <string>

#include "ui/view.h"

namespace ui {

class PageControls {
public:
    PageControls(View& view, int page) : view_(view), page_(page) {}

    View& view() const { return view_; }
    int page() const { return page_; }
    ControlRef operator()(int id) const { return {page_, id}; }

    void SetText(int id, const std::wstring& text) const { view_.SetControlText((*this)(id), text); }
    std::wstring Text(int id) const { return view_.ControlText((*this)(id)); }

    // Stretching: the right edge moves by dx, the bottom edge by dy, or the
    // whole control by (dx, dy).
    void WidenBy(int id, int dx) const { Adjust(id, 0, 0, dx, 0); }
    void WidenAndHeightenBy(int id, int dx, int dy) const { Adjust(id, 0, 0, dx, dy); }
    void WidenAndMoveDownBy(int id, int dx, int dy) const { Adjust(id, 0, dy, dx, dy); }
    void MoveRightBy(int id, int dx) const { Adjust(id, dx, 0, dx, 0); }

private:
    void Adjust(int id, int left, int top, int right, int bottom) const {
        const auto rect = view_.ControlRect((*this)(id));
        if (!rect) return;
        view_.MoveControl((*this)(id),
                          {rect->left + left, rect->top + top, rect->right + right, rect->bottom + bottom});
    }

    View& view_;
    int page_;
};

// The status line every page has.
inline constexpr int kStatusLine = 1003;

}  // namespace ui
