#include "platform/posix/console_text.h"

#include "platform/text.h"

namespace platform::posix {

namespace {

constexpr wchar_t kEscape = 0x1B;
// A control sequence longer than this is no key: stop waiting for its end.
constexpr std::size_t kLongestSequence = 32;

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Bytes a sequence starting with lead has in all (1 for what is no lead).
std::size_t SequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Length of the escape sequence at the start of text (text[0] is ESC), or 0
// while it is incomplete.
std::size_t EscapeSequenceLength(std::wstring_view text) {
    if (text.size() < 2) return 0;
    if (text[1] == L'O') return text.size() >= 3 ? 3 : 0;  // SS3: ESC O P
    if (text[1] == kEscape) return 1;                      // Alt with a sequence
    if (text[1] != L'[') return 2;                         // Alt with a key
    std::size_t i = 2;
    if (i < text.size() && text[i] == L'[') {  // the Linux console's ESC [ [ A
        return text.size() >= 4 ? 4 : 0;
    }
    // CSI: parameter and intermediate characters, then one final character.
    while (i < text.size() && text[i] >= 0x20 && text[i] <= 0x3F) {
        if (++i >= kLongestSequence) return i;
    }
    if (i == text.size()) return 0;
    return text[i] >= 0x40 && text[i] <= 0x7E ? i + 1 : i;
}

}  // namespace

std::size_t CompleteUtf8Length(std::string_view bytes) {
    const std::size_t size = bytes.size();
    // The last lead byte is at most three bytes from the end when a
    // character is cut off.
    for (std::size_t back = 1; back <= 4 && back <= size; ++back) {
        const auto byte = static_cast<unsigned char>(bytes[size - back]);
        if (IsContinuation(byte)) continue;
        return SequenceLength(byte) > back ? size - back : size;
    }
    return size;
}

bool EndsInsideEscapeSequence(std::wstring_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] != kEscape) {
            ++i;
            continue;
        }
        const std::size_t length = EscapeSequenceLength(text.substr(i));
        if (length == 0) return true;
        i += length;
    }
    return false;
}

// A wide character holds any character on the hosts this layer runs on.
static_assert(sizeof(wchar_t) >= 4);

std::string ConsoleUtf8(std::wstring_view text) {
    std::wstring characters;
    characters.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto unit = static_cast<char32_t>(text[i]);
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < text.size()) {
            const auto next = static_cast<char32_t>(text[i + 1]);
            if (next >= 0xDC00 && next <= 0xDFFF) {
                characters += static_cast<wchar_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        characters += text[i];
    }
    return WideToUtf8(characters);
}

}  // namespace platform::posix
