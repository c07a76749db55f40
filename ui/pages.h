// The wizard's pages by index, and the dialog resource each page is built
// from; the frame itself is dialog 102. The index is the page's place in the
// sequence. The views build each page from its dialog in View::CreatePage.
#pragma once

#include <array>
#include <cstddef>

namespace ui {

inline constexpr int kFrameDialog = 102;

inline constexpr int kStartPage = 0;
inline constexpr int kModePage = 1;
inline constexpr int kFolderPage = 2;
inline constexpr int kShortcutPage = 3;
inline constexpr int kInstallPage = 4;
inline constexpr int kEndPage = 5;
inline constexpr int kPageCount = 6;

// The dialog resource of each page, indexed by page.
inline constexpr std::array<int, kPageCount> kPageDialogs{
    132,  // start page: welcome, language, situation
    136,  // mode page: quick or custom installation
    133,  // folder page: installation folder
    134,  // shortcut page
    135,  // install page: summary, log, progress
    137,  // end page
};

// The dialog resource of a page; 0 for an index that names no page.
constexpr int PageDialog(int page) {
    return page >= 0 && page < kPageCount ? kPageDialogs[static_cast<std::size_t>(page)] : 0;
}

}  // namespace ui
