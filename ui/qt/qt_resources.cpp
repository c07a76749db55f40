#include "ui/qt/qt_resources.h"

#include <QByteArray>
#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>

#include "platform/resources.h"

namespace ui {

namespace {

std::span<const std::byte> ResourceData(int id, platform::WORD type) {
    if (id <= 0 || id > 0xFFFF) return {};
    const platform::HRSRC found =
        platform::FindResourceW(nullptr, platform::ResourceName(static_cast<platform::WORD>(id)), type);
    return found == nullptr ? std::span<const std::byte>() : platform::ResourceBytes(nullptr, found);
}

std::uint32_t ReadLe(std::span<const std::byte> bytes, std::size_t at, std::size_t size) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < size; ++i) value |= std::to_integer<std::uint32_t>(bytes[at + i]) << (8 * i);
    return value;
}

void AppendLe(QByteArray& out, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

QByteArray ToQt(std::span<const std::byte> bytes) {
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
}

// Where the pixels of a device-independent bitmap begin: after its header,
// its colour masks and its colour table.
std::optional<std::uint32_t> PixelOffset(std::span<const std::byte> dib) {
    constexpr std::uint32_t kInfoHeader = 40;
    constexpr std::uint32_t kBitFields = 3;
    if (dib.size() < kInfoHeader) return std::nullopt;
    const std::uint32_t headerSize = ReadLe(dib, 0, 4);
    if (headerSize < kInfoHeader || headerSize > dib.size()) return std::nullopt;
    const std::uint32_t bitCount = ReadLe(dib, 14, 2);
    const std::uint32_t compression = ReadLe(dib, 16, 4);
    std::uint32_t colours = ReadLe(dib, 32, 4);
    if (colours == 0 && bitCount <= 8) colours = 1u << bitCount;
    if (colours > 256) return std::nullopt;
    const std::uint32_t masks = headerSize == kInfoHeader && compression == kBitFields ? 12 : 0;
    return headerSize + masks + colours * 4;
}

}  // namespace

// A bitmap resource is the file without its 14-byte file header, which
// the image reader needs: it is put back in front.
QPixmap BitmapResource(int id) {
    const std::span<const std::byte> dib = ResourceData(id, platform::RT_BITMAP);
    const std::optional<std::uint32_t> pixels = PixelOffset(dib);
    if (!pixels) return {};
    constexpr std::uint32_t kFileHeader = 14;
    QByteArray file("BM");
    AppendLe(file, kFileHeader + static_cast<std::uint32_t>(dib.size()), 4);
    AppendLe(file, 0, 4);
    AppendLe(file, kFileHeader + *pixels, 4);
    file.append(ToQt(dib));
    return QPixmap::fromImage(QImage::fromData(file, "BMP"));
}

// The group lists its images (14 bytes each after a 6-byte header); the
// chosen one becomes a one-image icon file for the image reader, or is read
// directly when it is stored as PNG.
QPixmap IconResource(int id, QSize size) {
    constexpr std::size_t kHeader = 6;
    constexpr std::size_t kEntry = 14;
    const std::span<const std::byte> group = ResourceData(id, platform::RT_GROUP_ICON);
    if (group.size() < kHeader) return {};
    const std::size_t count = ReadLe(group, 4, 2);
    if (group.size() < kHeader + count * kEntry) return {};
    std::optional<std::size_t> best;
    int bestDistance = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kHeader + i * kEntry;
        const int width = static_cast<int>(ReadLe(group, at, 1));
        const int height = static_cast<int>(ReadLe(group, at + 1, 1));
        const int distance = std::abs((width == 0 ? 256 : width) - size.width()) +
                             std::abs((height == 0 ? 256 : height) - size.height());
        if (!best || distance < bestDistance) {
            best = at;
            bestDistance = distance;
        }
    }
    if (!best) return {};
    const std::span<const std::byte> image = ResourceData(static_cast<int>(ReadLe(group, *best + 12, 2)), platform::RT_ICON);
    if (image.empty()) return {};
    const QByteArray data = ToQt(image);
    if (data.startsWith("\x89PNG")) return QPixmap::fromImage(QImage::fromData(data, "PNG"));

    QByteArray file;
    AppendLe(file, 0, 2);  // reserved
    AppendLe(file, 1, 2);  // an icon
    AppendLe(file, 1, 2);  // one image
    file.append(ToQt(group.subspan(*best, 8)));  // size, colours, planes, bit count
    AppendLe(file, static_cast<std::uint32_t>(image.size()), 4);
    AppendLe(file, 6 + 16, 4);
    file.append(data);
    return QPixmap::fromImage(QImage::fromData(file, "ICO"));
}

QPixmap PlaceholderPicture(QSize size) {
    QPixmap picture(size);
    picture.fill(Qt::gray);
    return picture;
}

}  // namespace ui
