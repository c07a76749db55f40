// The script view's transcript: one entry a line, each line flushed as soon
// as it is written so a test can read the file while the installer runs.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "ui/script/script.h"

namespace ui::script {

class Transcript {
public:
    // file: the host file to write (created anew); nullopt writes to
    // standard output. A file that cannot be created is reported on
    // standard error and standard output is used instead.
    explicit Transcript(const std::optional<std::filesystem::path>& file);
    // Writes to a stream opened by the caller.
    explicit Transcript(std::unique_ptr<std::ostream> stream);
    // The transcript that is written nowhere.
    static Transcript Nowhere();

    void Line(const std::string& line);
    // "label" and the text; each further line of the text ("\r\n", "\n" and
    // "\r" alike end one) is indented by two spaces, so a reader can tell it
    // from the next entry.
    void Text(const std::string& label, const std::wstring& text);
    // "script-error line N: MESSAGE", or "script-error: MESSAGE" for the
    // script as a whole.
    void Problem(const script::Problem& problem);

private:
    std::unique_ptr<std::ostream> file_;
    std::ostream* out_ = nullptr;
};

// A text in double quotes, with '"' and '\' escaped by a backslash.
std::string Quoted(const std::wstring& text);

}  // namespace ui::script
