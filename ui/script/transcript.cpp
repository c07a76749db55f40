/*
 * Writes transcript entries to a file, to a stream the caller supplies, or to standard output.
 * Every entry goes through Line, which flushes after each line. Text splits multi-line text into
 * an entry followed by indented continuation lines, Problem formats script errors, and Quoted
 * escapes text for use inside an entry.
 */
#include "ui/script/transcript.h"

#include <fstream>
#include <iostream>

#include "platform/text.h"

namespace ui::script {

// out_ starts at std::cout and is switched to the file only once the file has opened. file_ owns
// the file stream, and out_ only points at it.
Transcript::Transcript(const std::optional<std::filesystem::path>& file) : out_(&std::cout) {
    if (!file) return;
    auto stream = std::make_unique<std::ofstream>(*file, std::ios::binary | std::ios::trunc);
    if (*stream) {
        file_ = std::move(stream);
        out_ = file_.get();
    } else {
        std::cerr << "installer: cannot create the transcript " << file->string() << "; writing it to standard output\n";
    }
}

// file_ is declared before out_, so it is initialised first and out_ receives the pointer after
// the move.
Transcript::Transcript(std::unique_ptr<std::ostream> stream) : file_(std::move(stream)), out_(file_.get()) {}

// A stream without a buffer drops what it is given.
Transcript Transcript::Nowhere() { return Transcript(std::make_unique<std::ostream>(nullptr)); }

void Transcript::Line(const std::string& line) {
    *out_ << line << '\n';
    out_->flush();
}

void Transcript::Text(const std::string& label, const std::wstring& text) {
    std::size_t start = 0;
    bool first = true;
    while (true) {
        std::size_t stop = text.find_first_of(L"\r\n", start);
        const std::wstring piece = text.substr(start, stop == std::wstring::npos ? std::wstring::npos : stop - start);
        Line((first ? label : std::string("  ")) + platform::WideToUtf8(piece));
        first = false;
        if (stop == std::wstring::npos) return;
        // "\r\n" counts as a single break: "a\r\nb" gives label+"a" and "  b" with no empty line
        // between them, while "a\n" ends with an empty "  " line.
        if (text[stop] == L'\r' && stop + 1 < text.size() && text[stop + 1] == L'\n') ++stop;
        start = stop + 1;
    }
}

void Transcript::Problem(const script::Problem& problem) {
    Line(problem.line == 0 ? "script-error: " + problem.message
                           : "script-error line " + std::to_string(problem.line) + ": " + problem.message);
}

std::string Quoted(const std::wstring& text) {
    std::string quoted = "\"";
    // Escapes byte by byte after conversion to UTF-8. In UTF-8 the bytes of a multibyte character
    // never equal '"' or '\\', so only real quotes and backslashes are escaped.
    for (char c : platform::WideToUtf8(text)) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

}  // namespace ui::script
