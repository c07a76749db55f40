/*
 * Loads icons from the running executable and builds image lists from them, held by move-only
 * owners that destroy the handle when they go. IconImageList adds the icons in the given order.
 * Any icon that fails to load is replaced by a solid grey picture of the same size, so each later
 * index stays on its own picture. Each loaded icon is destroyed as soon as it has been added,
 * because the list keeps its own copy.
 */
#include <utility>

#include "ui/win32/win32_images.h"
#include "ui/win32/win32_api.h"

namespace ui {

namespace {

// A solid grey picture; nullptr when the system cannot make one.
HBITMAP GreyPicture(int width, int height) {
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return nullptr;
    HBITMAP picture = CreateCompatibleBitmap(screen, width, height);
    HDC canvas = CreateCompatibleDC(screen);
    // The screen's context serves only as the pattern for the bitmap and the canvas, so it is
    // released at once.
    ReleaseDC(nullptr, screen);
    if (picture == nullptr || canvas == nullptr) {
        if (picture != nullptr) DeleteObject(picture);
        if (canvas != nullptr) DeleteDC(canvas);
        return nullptr;
    }
    // The canvas's previous bitmap is put back before DeleteDC, so the picture is no longer
    // selected anywhere when it is returned.
    HGDIOBJ previous = SelectObject(canvas, picture);
    const RECT all{0, 0, width, height};
    // Without a brush, the picture is returned unfilled.
    if (HBRUSH grey = CreateSolidBrush(RGB(128, 128, 128))) {
        FillRect(canvas, &all, grey);
        DeleteObject(grey);
    }
    SelectObject(canvas, previous);
    DeleteDC(canvas);
    return picture;
}

bool AddIcon(HIMAGELIST list, int id, int width, int height) {
    const OwnedIcon icon = LoadIconResource(id, width, height);
    return icon.get() != nullptr && ImageList_AddIcon(list, icon.get()) >= 0;
}

void AddGreyPicture(HIMAGELIST list, int width, int height) {
    HBITMAP picture = GreyPicture(width, height);
    if (picture == nullptr) return;
    ImageList_Add(list, picture, nullptr);
    // The list holds its own copy, so the bitmap made here is deleted.
    DeleteObject(picture);
}

}  // namespace

OwnedIcon::~OwnedIcon() {
    if (handle_ != nullptr) DestroyIcon(handle_);
}

OwnedIcon::OwnedIcon(OwnedIcon&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

OwnedIcon& OwnedIcon::operator=(OwnedIcon&& other) noexcept {
    // A self-move would destroy the very handle it then keeps; the check prevents that.
    if (this != &other) {
        if (handle_ != nullptr) DestroyIcon(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

OwnedImageList::~OwnedImageList() {
    if (handle_ != nullptr) ImageList_Destroy(handle_);
}

OwnedImageList::OwnedImageList(OwnedImageList&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

OwnedImageList& OwnedImageList::operator=(OwnedImageList&& other) noexcept {
    if (this != &other) {
        if (handle_ != nullptr) ImageList_Destroy(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

OwnedIcon LoadIconResource(int id, int width, int height) {
    // Ids outside 1 to 65535 cannot be made into a resource name by MAKEINTRESOURCEW, so they give
    // an empty icon without asking the system.
    if (id <= 0 || id > 0xFFFF) return OwnedIcon();
    HANDLE image = LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_ICON, width, height,
                              LR_DEFAULTCOLOR);
    // A failed load gives a null handle, which makes an empty icon.
    return OwnedIcon(static_cast<HICON>(image));
}

OwnedImageList IconImageList(const std::vector<int>& iconResources, int width, int height) {
    // Room for one picture per id at the start, growing by one if more are added.
    OwnedImageList list(
        ImageList_Create(width, height, ILC_COLOR24 | ILC_MASK, static_cast<int>(iconResources.size()), 1));
    if (list.get() == nullptr) return list;
    for (const int id : iconResources) {
        if (!AddIcon(list.get(), id, width, height)) AddGreyPicture(list.get(), width, height);
    }
    return list;
}

}  // namespace ui
