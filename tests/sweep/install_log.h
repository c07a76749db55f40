// The install page's log as the script view's transcript shows it: each
// step's text appended, then its end ("OK" or "Failed").
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace sweep {

struct LogLine {
    std::string step;
    std::string end;
};

inline std::vector<LogLine> EndedLogLines(const std::string& transcript) {
    const std::string append = "append page4.1015: ";
    std::vector<LogLine> lines;
    std::string pending;
    std::istringstream in(transcript);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(append)) continue;
        const std::string text = line.substr(append.size());
        if (text == "OK" || text == "Failed") {
            lines.push_back({pending, text});
        } else {
            pending = text;
        }
    }
    return lines;
}

}  // namespace sweep
