// Pictures from the running executable's resources, as Qt pixmaps: the
// banner bitmap and the icons of lists.
#pragma once

#include <QPixmap>

namespace ui {

// Bitmap `id` (RT_BITMAP); a null pixmap when it is missing or unreadable.
QPixmap BitmapResource(int id);

// Icon group `id` (RT_GROUP_ICON) at the image closest to `size`; a null
// pixmap when it is missing or unreadable.
QPixmap IconResource(int id, QSize size);

// What a list shows for an icon the resources do not have: a small solid
// grey picture, so the items stay aligned.
QPixmap PlaceholderPicture(QSize size);

}  // namespace ui
