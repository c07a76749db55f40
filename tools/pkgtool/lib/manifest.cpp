#include "tools/pkgtool/lib/manifest.h"

#include <array>
#include <charconv>
#include <utility>

#include "platform/path.h"
#include "platform/text.h"

namespace pkgwriter {

namespace {

constexpr std::array<std::pair<std::string_view, std::uint32_t>, 6> kKindNames = {{
    {"ProgramFile", 0},
    {"MainProgram", 1},
    {"Uninstaller", 2},
    {"UserDataFile", 3},
    {"SampleFile", 4},
    {"TemporaryFile", 5},
}};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

bool IsValidUtf8(std::string_view text) {
    return platform::WideToUtf8(platform::Utf8ToWide(text)) == text;
}

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

std::vector<std::string_view> SplitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t tab = line.find('\t');
        fields.push_back(line.substr(0, tab));
        if (tab == std::string_view::npos) return fields;
        line.remove_prefix(tab + 1);
    }
}

// Why an entry line is wrong; empty when it is right.
std::string ParseEntry(std::string_view line, ManifestEntry& entry) {
    if (!IsValidUtf8(line)) return "not valid UTF-8";
    const std::vector<std::string_view> fields = SplitTabs(line);
    if (fields.size() != 3) {
        return "expected KIND<TAB>DESTINATION<TAB>SOURCE, found " + std::to_string(fields.size()) + " field(s)";
    }
    const auto kind = ParseKind(Trim(fields[0]));
    if (!kind) return "unknown kind \"" + std::string(Trim(fields[0])) + "\"";
    const std::string_view source = fields[2];
    if (source.empty() || IsSeparator(source.back())) return "the source names no file";
    std::wstring destination = platform::Utf8ToWide(fields[1]);
    // The installer refuses such a package; it is never built.
    if (platform::HasDotElement(destination)) return "the destination has a \".\" or \"..\" element";
    entry.kind = *kind;
    entry.destination = std::move(destination);
    entry.source = std::string(source);
    return {};
}

}  // namespace

std::optional<std::uint32_t> ParseKind(std::string_view text) {
    for (const auto& [name, value] : kKindNames) {
        if (text == name) return value;
    }
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<std::vector<ManifestEntry>> ParseManifest(std::string_view text, std::string* error) {
    if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
    std::vector<ManifestEntry> entries;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        if (line.ends_with('\r')) line.remove_suffix(1);
        const std::string_view content = Trim(line);
        if (content.empty() || content.front() == '#') continue;
        ManifestEntry entry;
        entry.line = lineNumber;
        const std::string why = ParseEntry(line, entry);
        if (!why.empty()) {
            if (error != nullptr) *error = "line " + std::to_string(lineNumber) + ": " + why;
            return std::nullopt;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::wstring DirectorySource(std::string_view source) {
    std::wstring text = platform::Utf8ToWide(source);
    for (wchar_t& c : text) {
        if (c == L'/') c = L'\\';
    }
    return text;
}

std::filesystem::path SourceFile(const std::filesystem::path& manifestFolder, std::string_view source) {
    std::string host(source);
    for (char& c : host) {
        if (c == '\\') c = '/';
    }
    const std::filesystem::path path(host);
    return path.is_absolute() ? path : manifestFolder / path;
}

}  // namespace pkgwriter
