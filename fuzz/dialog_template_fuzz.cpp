// The dialog-template reader on arbitrary bytes: a refusal names its reason,
// and a template it accepts must read back the same after being written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "platform/dialog_template.h"
#include "platform/text.h"

namespace {

using platform::DialogItem;
using platform::DialogTemplate;
using platform::ResourceName;

// Writes a template back out in the extended layout the reader takes, little-endian, so that a
// parsed template can be read a second time.
class Writer {
public:
    // Low byte first: 0x1234 becomes the bytes 0x34, 0x12.
    void Word(std::uint16_t value) {
        bytes.push_back(static_cast<std::byte>(value & 0xFF));
        bytes.push_back(static_cast<std::byte>(value >> 8));
    }
    void Dword(std::uint32_t value) {
        Word(static_cast<std::uint16_t>(value & 0xFFFF));
        Word(static_cast<std::uint16_t>(value >> 16));
    }
    void Byte(std::uint8_t value) { bytes.push_back(static_cast<std::byte>(value)); }
    void Rect(const platform::DialogRect& rect) {
        for (const std::int16_t value : {rect.x, rect.y, rect.cx, rect.cy}) Word(static_cast<std::uint16_t>(value));
    }
    void Text(const std::wstring& text) {
        // Text is UTF-16 code units ended by a zero word.
        for (const char16_t c : platform::WideToUtf16(text)) Word(static_cast<std::uint16_t>(c));
        Word(0);
    }
    void Name(const ResourceName& name) {
        // A numbered name is the 0xFFFF marker followed by its id; any other is written as ended
        // text.
        if (name.IsNumber()) {
            Word(0xFFFF);
            Word(name.id);
        } else {
            Text(name.name);
        }
    }
    // Pads with zero bytes up to the next 4-byte boundary; each item starts on one.
    void Align() {
        while (bytes.size() % 4 != 0) Byte(0);
    }

    std::vector<std::byte> bytes;
};

std::vector<std::byte> Write(const DialogTemplate& dialog) {
    Writer out;
    // Version 1 followed by 0xFFFF marks the extended template header.
    out.Word(1);
    out.Word(0xFFFF);
    out.Dword(dialog.helpId);
    out.Dword(dialog.exStyle);
    out.Dword(dialog.style);
    out.Word(static_cast<std::uint16_t>(dialog.items.size()));
    out.Rect(dialog.rect);
    out.Name(dialog.menu);
    out.Name(dialog.windowClass);
    out.Text(dialog.title);
    // The font block is present only when the style carries DS_SETFONT.
    if ((dialog.style & platform::DS_SETFONT) != 0) {
        out.Word(dialog.pointSize);
        out.Word(dialog.weight);
        out.Byte(dialog.italic);
        out.Byte(dialog.charset);
        out.Text(dialog.typeface);
    }
    for (const DialogItem& item : dialog.items) {
        out.Align();
        out.Dword(item.helpId);
        out.Dword(item.exStyle);
        out.Dword(item.style);
        out.Rect(item.rect);
        out.Dword(item.id);
        out.Name(item.windowClass);
        out.Name(item.title);
        // The creation data's length as a word, then its bytes as they are.
        out.Word(static_cast<std::uint16_t>(item.creationData.size()));
        out.bytes.insert(out.bytes.end(), item.creationData.begin(), item.creationData.end());
    }
    return out.bytes;
}

bool SameItem(const DialogItem& a, const DialogItem& b) {
    return a.helpId == b.helpId && a.exStyle == b.exStyle && a.style == b.style && a.rect == b.rect && a.id == b.id &&
           a.windowClass == b.windowClass && a.title == b.title && a.creationData == b.creationData;
}

// Compares every field Write emits, the font fields too even without DS_SETFONT, and the items in
// order.
bool Same(const DialogTemplate& a, const DialogTemplate& b) {
    if (a.helpId != b.helpId || a.exStyle != b.exStyle || a.style != b.style || !(a.rect == b.rect) ||
        !(a.menu == b.menu) || !(a.windowClass == b.windowClass) || a.title != b.title ||
        a.pointSize != b.pointSize || a.weight != b.weight || a.italic != b.italic || a.charset != b.charset ||
        a.typeface != b.typeface || a.items.size() != b.items.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        if (!SameItem(a.items[i], b.items[i])) return false;
    }
    return true;
}

}  // namespace

// Three rules, each ending in abort so the fuzzer keeps the input: a refused input must come with
// an error text, the items' creation data together cannot exceed the input's size, and an accepted
// template written out again must read back equal.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::byte> input(reinterpret_cast<const std::byte*>(data), size);
    std::string error;
    const auto dialog = platform::ParseDialogTemplate(input, &error);
    if (!dialog) {
        if (error.empty()) std::abort();
        return 0;
    }
    std::size_t creationData = 0;
    for (const DialogItem& item : dialog->items) creationData += item.creationData.size();
    if (creationData > size) std::abort();

    // The same error string is reused; any failure of this second read aborts whatever it says.
    const auto again = platform::ParseDialogTemplate(Write(*dialog), &error);
    if (!again || !Same(*dialog, *again)) std::abort();
    return 0;
}
