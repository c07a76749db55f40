// Rewrites an .rc file written in UTF-8 so that windres reads it right:
// every non-ASCII character inside a wide string literal L"..." becomes a
// \xHHHH escape (windres takes at most four hex digits, so the characters
// after it stay as they are). Non-ASCII text outside wide strings is an error,
// because windres would read it in a code page of its own.
//
//   rcescape INPUT.rc OUTPUT.rc

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "platform/text.h"

namespace {

bool Escape(const std::string& input, std::string& output, std::string& error) {
    const std::wstring text = platform::Utf8ToWide(input);
    enum class State { Code, NarrowString, WideString, LineComment, BlockComment } state = State::Code;
    int line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (c == L'\n') ++line;
        if (c == 0xFFFD) {
            error = "line " + std::to_string(line) + ": not valid UTF-8";
            return false;
        }
        switch (state) {
        case State::Code:
            if (c == L'"') state = (i > 0 && text[i - 1] == L'L') ? State::WideString : State::NarrowString;
            else if (c == L'/' && i + 1 < text.size() && text[i + 1] == L'/') state = State::LineComment;
            else if (c == L'/' && i + 1 < text.size() && text[i + 1] == L'*') state = State::BlockComment;
            break;
        case State::NarrowString:
        case State::WideString:
            if (c == L'\\' && i + 1 < text.size()) {
                output += platform::WideToUtf8(std::wstring_view(&text[i], 2));
                ++i;
                continue;
            }
            if (c == L'"') {
                // "" inside a string is a quote, not its end.
                if (i + 1 < text.size() && text[i + 1] == L'"') {
                    output += "\"\"";
                    ++i;
                    continue;
                }
                state = State::Code;
            }
            break;
        case State::LineComment:
            if (c == L'\n') state = State::Code;
            break;
        case State::BlockComment:
            if (c == L'*' && i + 1 < text.size() && text[i + 1] == L'/') state = State::Code;
            break;
        }
        if (c < 0x80) {
            output += static_cast<char>(c);
        } else if (state == State::WideString && c <= 0xFFFF) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%04x", static_cast<unsigned>(c));
            output += buffer;
        } else if (state == State::LineComment || state == State::BlockComment) {
            output += '?';
        } else {
            error = "line " + std::to_string(line) + ": non-ASCII character outside a wide string L\"...\"";
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: rcescape INPUT.rc OUTPUT.rc\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << "rcescape: cannot read " << argv[1] << "\n";
        return 1;
    }
    std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (input.rfind("\xEF\xBB\xBF", 0) == 0) input.erase(0, 3);
    std::string output, error;
    if (!Escape(input, output, error)) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << output;
    return out ? 0 : 1;
}
