#include "platform/dialog_template.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "platform/text.h"

namespace platform {

namespace {

constexpr WORD kExtendedVersion = 1;
constexpr WORD kExtendedSignature = 0xFFFF;
constexpr WORD kOrdinalMarker = 0xFFFF;
// helpID, exStyle, style, x, y, cx, cy and id, then at least an empty class,
// an empty title and extraCount.
constexpr std::size_t kMinItemLength = 3 * 4 + 4 * 2 + 4 + 2 + 2 + 2;

// Reads the template's little-endian fields in order. The first read that
// does not fit the bytes records why, and every later read gives zero, so
// the parse need only look after each part.
class FieldReader {
public:
    explicit FieldReader(std::span<const std::byte> bytes) : bytes_(bytes) {}

    // What the next fields belong to, named in the reason of a refusal.
    void SetPart(std::string part) { part_ = std::move(part); }
    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }
    std::size_t Left() const { return bytes_.size() - pos_; }

    WORD Word(std::string_view field) {
        if (!Need(2, field, "cut short")) return 0;
        const auto value = static_cast<WORD>(std::to_integer<unsigned>(bytes_[pos_]) |
                                             (std::to_integer<unsigned>(bytes_[pos_ + 1]) << 8));
        pos_ += 2;
        return value;
    }

    DWORD Dword(std::string_view field) {
        if (!Need(4, field, "cut short")) return 0;
        const DWORD low = Word(field);
        return low | (static_cast<DWORD>(Word(field)) << 16);
    }

    std::int16_t Short(std::string_view field) { return static_cast<std::int16_t>(Word(field)); }

    BYTE Byte(std::string_view field) {
        if (!Need(1, field, "cut short")) return 0;
        return std::to_integer<BYTE>(bytes_[pos_++]);
    }

    // A zero-terminated UTF-16 text.
    std::wstring Text(std::string_view field) {
        std::u16string text;
        for (;;) {
            if (!Need(2, field, "has no terminating zero")) return {};
            const WORD c = Word(field);
            if (c == 0) break;
            text.push_back(static_cast<char16_t>(c));
        }
        return Utf16ToWide(text);
    }

    // 0xFFFF and an ordinal, or a text; a lone zero (nothing) reads as the
    // empty text, which is the empty name.
    ResourceName NameOrOrdinal(std::string_view field) {
        if (!Need(2, field, "cut short")) return {};
        if (PeekWord() == kOrdinalMarker) {
            pos_ += 2;
            return ResourceName(Word(field));
        }
        return ResourceName(std::wstring_view(Text(field)));
    }

    std::vector<std::byte> Bytes(std::size_t count, std::string_view field) {
        if (!Need(count, field, "cut short")) return {};
        const auto first = bytes_.begin() + static_cast<std::ptrdiff_t>(pos_);
        pos_ += count;
        return {first, first + static_cast<std::ptrdiff_t>(count)};
    }

    // Items begin on a DWORD boundary. Padding missing at the very end is no
    // fault; missing anywhere else, the next read finds the bytes cut short.
    void AlignToDword() { pos_ = std::min(pos_ + (4 - pos_ % 4) % 4, bytes_.size()); }

    void Fail(std::string reason) {
        if (Ok()) error_ = std::move(reason);
    }

private:
    WORD PeekWord() const {
        return static_cast<WORD>(std::to_integer<unsigned>(bytes_[pos_]) |
                                 (std::to_integer<unsigned>(bytes_[pos_ + 1]) << 8));
    }

    bool Need(std::size_t count, std::string_view field, std::string_view fault) {
        if (!Ok()) return false;
        if (Left() >= count) return true;
        Fail(part_ + ": " + std::string(field) + " " + std::string(fault));
        return false;
    }

    std::span<const std::byte> bytes_;
    std::size_t pos_ = 0;
    std::string part_ = "dialog";
    std::string error_;
};

std::optional<DialogTemplate> Refuse(std::string* error, std::string reason) {
    if (error != nullptr) *error = std::move(reason);
    return std::nullopt;
}

DialogRect ReadRect(FieldReader& in) {
    DialogRect rect;
    rect.x = in.Short("x");
    rect.y = in.Short("y");
    rect.cx = in.Short("cx");
    rect.cy = in.Short("cy");
    return rect;
}

// The dialog's fields after dlgVer and signature; the number of items.
WORD ReadDialogFields(FieldReader& in, DialogTemplate& dialog) {
    dialog.helpId = in.Dword("helpID");
    dialog.exStyle = in.Dword("exStyle");
    dialog.style = in.Dword("style");
    const WORD count = in.Word("cDlgItems");
    dialog.rect = ReadRect(in);
    dialog.menu = in.NameOrOrdinal("menu");
    dialog.windowClass = in.NameOrOrdinal("windowClass");
    dialog.title = in.Text("title");
    if ((dialog.style & DS_SETFONT) != 0) {
        dialog.pointSize = in.Word("pointsize");
        dialog.weight = in.Word("weight");
        dialog.italic = in.Byte("italic");
        dialog.charset = in.Byte("charset");
        dialog.typeface = in.Text("typeface");
    }
    return count;
}

DialogItem ReadItem(FieldReader& in) {
    DialogItem item;
    item.helpId = in.Dword("helpID");
    item.exStyle = in.Dword("exStyle");
    item.style = in.Dword("style");
    item.rect = ReadRect(in);
    item.id = in.Dword("id");
    item.windowClass = in.NameOrOrdinal("windowClass");
    item.title = in.NameOrOrdinal("title");
    const WORD extraCount = in.Word("extraCount");
    item.creationData = in.Bytes(extraCount, "creation data");
    return item;
}

}  // namespace

std::optional<DialogTemplate> ParseDialogTemplate(std::span<const std::byte> bytes, std::string* error) {
    FieldReader in(bytes);
    const WORD version = in.Word("dlgVer");
    const WORD signature = in.Word("signature");
    if (!in.Ok()) return Refuse(error, in.Error());
    if (version != kExtendedVersion || signature != kExtendedSignature) {
        return Refuse(error, "not an extended dialog template (dlgVer " + std::to_string(version) + ", signature " +
                                 std::to_string(signature) + ")");
    }

    DialogTemplate dialog;
    const WORD count = ReadDialogFields(in, dialog);
    if (!in.Ok()) return Refuse(error, in.Error());
    // A count the bytes cannot hold is refused before anything is made for it.
    if (std::size_t{count} * kMinItemLength > in.Left()) {
        return Refuse(error, std::to_string(count) + " items cannot fit in the " + std::to_string(in.Left()) +
                                 " bytes after the dialog's fields");
    }

    dialog.items.reserve(count);
    for (WORD index = 0; index < count; ++index) {
        in.AlignToDword();
        in.SetPart("item " + std::to_string(index + 1) + " of " + std::to_string(count));
        dialog.items.push_back(ReadItem(in));
        if (!in.Ok()) return Refuse(error, in.Error());
    }
    return dialog;
}

}  // namespace platform
