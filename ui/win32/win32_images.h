// Pictures from the running executable's icon resources as the system's
// images: the frame's icon and the image lists of extended lists. The view
// owns them; the windows that show them do not destroy them.
#pragma once

#include <vector>

#include "ui/win32/win32_api.h"

namespace ui {

// An icon handle, destroyed with this object.
class OwnedIcon {
public:
    OwnedIcon() = default;
    explicit OwnedIcon(HICON handle) : handle_(handle) {}
    ~OwnedIcon();
    OwnedIcon(OwnedIcon&& other) noexcept;
    OwnedIcon& operator=(OwnedIcon&& other) noexcept;
    OwnedIcon(const OwnedIcon&) = delete;
    OwnedIcon& operator=(const OwnedIcon&) = delete;

    HICON get() const { return handle_; }

private:
    HICON handle_ = nullptr;
};

// An image list handle, destroyed with this object.
class OwnedImageList {
public:
    OwnedImageList() = default;
    explicit OwnedImageList(HIMAGELIST handle) : handle_(handle) {}
    ~OwnedImageList();
    OwnedImageList(OwnedImageList&& other) noexcept;
    OwnedImageList& operator=(OwnedImageList&& other) noexcept;
    OwnedImageList(const OwnedImageList&) = delete;
    OwnedImageList& operator=(const OwnedImageList&) = delete;

    HIMAGELIST get() const { return handle_; }

private:
    HIMAGELIST handle_ = nullptr;
};

// Icon group `id` of the executable at the image closest to width x height;
// empty when the executable has no such icon.
OwnedIcon LoadIconResource(int id, int width, int height);

// The icons by resource id, in order, as one list of width x height
// pictures. An icon the executable lacks gets a grey picture in its place,
// so that an item's index still names its own picture. Empty when the
// system cannot make the list.
OwnedImageList IconImageList(const std::vector<int>& iconResources, int width, int height);

}  // namespace ui
