// The resource tool: attaches .res files to programs and reads them back.
//
//   resstamp attach FILE RES     replace the resources FILE carries by RES
//   resstamp strip FILE          remove the resources FILE carries
//   resstamp list FILE|RES       one line per resource: type, name, language, size
//   resstamp version FILE [--file-version a.b.c.d] [--product-version a.b.c.d]
//            [--flags N] [--flags-mask N] [--translation LLLL:CCCC]...
//            [--string KEY:NAME=VALUE]... [--no-fixed]
//   resstamp version FILE --remove
//   resstamp replace FILE TYPE NAME DATA  replace one numbered resource by DATA's bytes
//
// "version" replaces (or adds) version resource 1 of FILE and keeps every
// other resource; the product version defaults to the file version. Numbers
// are decimal or 0x hexadecimal; LLLL, CCCC and KEY are hexadecimal.

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/posix/res_trailer.h"
#include "platform/res_file.h"
#include "platform/text.h"
#include "tools/resstamp/lib/res_writer.h"
#include "tools/resstamp/lib/version_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr platform::WORD kVersionName = 1;

int Usage() {
    std::cerr << "usage: resstamp attach FILE RES\n"
                 "       resstamp strip FILE\n"
                 "       resstamp list FILE|RES\n"
                 "       resstamp version FILE [--file-version a.b.c.d] [--product-version a.b.c.d]\n"
                 "                [--flags N] [--flags-mask N] [--translation LLLL:CCCC]...\n"
                 "                [--string KEY:NAME=VALUE]... [--no-fixed]\n"
                 "       resstamp version FILE --remove\n"
                 "       resstamp replace FILE TYPE NAME DATA\n";
    return 2;
}

int Fail(const std::string& message) {
    std::cerr << "resstamp: " << message << "\n";
    return 1;
}

std::optional<std::vector<std::byte>> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<char> chars{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) return std::nullopt;
    std::vector<std::byte> bytes(chars.size());
    for (std::size_t i = 0; i < chars.size(); ++i) bytes[i] = static_cast<std::byte>(chars[i]);
    return bytes;
}

// The .res a file carries (empty when none); a file that is itself a .res
// counts as its own when asked.
std::optional<std::vector<std::byte>> CarriedRes(const std::vector<std::byte>& file, bool acceptPlainRes) {
    if (file.size() >= platform::posix::kTrailerSize) {
        const std::span<const std::byte> all(file);
        const auto location =
            platform::posix::FindResInTrailer(all.last(platform::posix::kTrailerSize), file.size());
        if (location) {
            const auto res = all.subspan(static_cast<std::size_t>(location->offset),
                                         static_cast<std::size_t>(location->length));
            return std::vector<std::byte>(res.begin(), res.end());
        }
    }
    if (acceptPlainRes && platform::LooksLikeResFile(file)) return file;
    return std::vector<std::byte>();
}

std::optional<unsigned long> ParseNumber(std::string_view text, int base = 0) {
    if (text.empty()) return std::nullopt;
    const std::string copy(text);
    char* end = nullptr;
    const unsigned long value = std::strtoul(copy.c_str(), &end, base);
    if (end != copy.c_str() + copy.size() || copy.front() == '-') return std::nullopt;
    return value;
}

std::string NameText(const platform::ResourceName& name) {
    if (name.IsNumber()) return std::to_string(name.id);
    return "\"" + platform::WideToUtf8(name.name) + "\"";
}

int Attach(const fs::path& file, const fs::path& resPath) {
    const auto res = ReadFile(resPath);
    if (!res) return Fail("cannot read " + resPath.string());
    if (!platform::LooksLikeResFile(*res) || !platform::ParseResFile(*res).complete) {
        return Fail(resPath.string() + " is not a well-formed .res file");
    }
    if (!platform::posix::AttachResources(file, *res)) return Fail("cannot write " + file.string());
    return 0;
}

int Strip(const fs::path& file) {
    if (!platform::posix::StripResources(file)) return Fail("cannot write " + file.string());
    return 0;
}

int List(const fs::path& file) {
    const auto bytes = ReadFile(file);
    if (!bytes) return Fail("cannot read " + file.string());
    const auto res = CarriedRes(*bytes, true);
    const platform::ResFile parsed = platform::ParseResFile(*res);
    for (const auto& entry : parsed.entries) {
        char language[8];
        std::snprintf(language, sizeof language, "0x%04x", static_cast<unsigned>(entry.language));
        std::cout << NameText(entry.type) << '\t' << NameText(entry.name) << '\t' << language << '\t'
                  << entry.data.size() << '\n';
    }
    if (!parsed.complete) return Fail("malformed resources after the entries listed");
    return 0;
}

struct VersionOptions {
    resbuilder::VersionDescription described;
    bool productVersionGiven = false;
    bool remove = false;
};

// "040004b0:ProductName=Carpentix" into the described's string tables.
bool AddString(resbuilder::VersionDescription& described, std::string_view text) {
    const std::size_t colon = text.find(':');
    const std::size_t equals = text.find('=', colon == std::string_view::npos ? 0 : colon);
    if (colon == std::string_view::npos || equals == std::string_view::npos || colon == 0 || equals == colon + 1) {
        return false;
    }
    const std::wstring key = platform::Utf8ToWide(text.substr(0, colon));
    const std::wstring name = platform::Utf8ToWide(text.substr(colon + 1, equals - colon - 1));
    const std::wstring value = platform::Utf8ToWide(text.substr(equals + 1));
    for (auto& table : described.stringTables) {
        if (table.key == key) {
            table.strings.emplace_back(name, value);
            return true;
        }
    }
    described.stringTables.push_back({key, {{name, value}}});
    return true;
}

bool AddTranslation(resbuilder::VersionDescription& described, std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) return false;
    const auto language = ParseNumber(text.substr(0, colon), 16);
    const auto codePage = ParseNumber(text.substr(colon + 1), 16);
    if (!language || !codePage || *language > 0xFFFF || *codePage > 0xFFFF) return false;
    described.translations.emplace_back(static_cast<std::uint16_t>(*language), static_cast<std::uint16_t>(*codePage));
    return true;
}

std::optional<VersionOptions> ParseVersionOptions(const std::vector<std::string_view>& args) {
    VersionOptions options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view option = args[i];
        if (option == "--no-fixed") {
            options.described.withFixedPart = false;
            continue;
        }
        if (option == "--remove") {
            options.remove = true;
            continue;
        }
        if (i + 1 >= args.size()) return std::nullopt;
        const std::string_view value = args[++i];
        bool ok = true;
        if (option == "--file-version" || option == "--product-version") {
            const auto version = resbuilder::ParseVersion(value);
            ok = version.has_value();
            if (ok && option == "--file-version") options.described.fileVersion = *version;
            if (ok && option == "--product-version") {
                options.described.productVersion = *version;
                options.productVersionGiven = true;
            }
        } else if (option == "--flags" || option == "--flags-mask") {
            const auto number = ParseNumber(value);
            ok = number && *number <= 0xFFFFFFFFul;
            if (ok) (option == "--flags" ? options.described.flags : options.described.flagsMask) = static_cast<std::uint32_t>(*number);
        } else if (option == "--translation") {
            ok = AddTranslation(options.described, value);
        } else if (option == "--string") {
            ok = AddString(options.described, value);
        } else {
            ok = false;
        }
        if (!ok) {
            std::cerr << "resstamp: bad option " << option << " " << value << "\n";
            return std::nullopt;
        }
    }
    if (!options.productVersionGiven) options.described.productVersion = options.described.fileVersion;
    return options;
}

// The entries a file carries; nullopt (after saying why) when the file
// cannot be read or carries malformed resources.
std::optional<std::vector<resbuilder::ResEntry>> CarriedEntries(const fs::path& file) {
    const auto bytes = ReadFile(file);
    if (!bytes) {
        Fail("cannot read " + file.string());
        return std::nullopt;
    }
    const auto res = CarriedRes(*bytes, false);
    std::vector<resbuilder::ResEntry> entries;
    if (!res->empty()) {
        entries = resbuilder::ReadRes(*res);
        if (entries.empty() && !platform::ParseResFile(*res).complete) {
            Fail(file.string() + " carries malformed resources");
            return std::nullopt;
        }
    }
    return entries;
}

// Takes every entry of type/name out of entries, and answers the language
// the first of them had (neutral when there was none).
platform::LANGID TakeOut(std::vector<resbuilder::ResEntry>& entries, const platform::ResourceName& type,
                         const platform::ResourceName& name) {
    platform::LANGID language = platform::LANG_NEUTRAL;
    std::vector<resbuilder::ResEntry> kept;
    bool found = false;
    for (auto& entry : entries) {
        if (!(entry.type == type) || !(entry.name == name)) {
            kept.push_back(std::move(entry));
        } else if (!found) {
            language = entry.language;
            found = true;
        }
    }
    entries = std::move(kept);
    return language;
}

int Version(const fs::path& file, const std::vector<std::string_view>& args) {
    const auto options = ParseVersionOptions(args);
    if (!options) return Usage();
    auto entries = CarriedEntries(file);
    if (!entries) return 1;
    const platform::LANGID language = TakeOut(*entries, platform::RT_VERSION, kVersionName);
    if (!options->remove) {
        entries->push_back(
            {platform::RT_VERSION, kVersionName, language, resbuilder::BuildVersionResource(options->described)});
    }
    if (!platform::posix::AttachResources(file, resbuilder::WriteRes(*entries))) {
        return Fail("cannot write " + file.string());
    }
    return 0;
}

// Replaces (or adds) one resource, numbered type and name, by the bytes of a
// file, keeping every other resource: a benchmark puts another package into
// a copy of the installer this way.
int Replace(const fs::path& file, std::string_view type, std::string_view name, const fs::path& dataPath) {
    const auto typeNumber = ParseNumber(type);
    const auto nameNumber = ParseNumber(name);
    if (!typeNumber || !nameNumber || *typeNumber == 0 || *typeNumber > 0xFFFF || *nameNumber == 0 ||
        *nameNumber > 0xFFFF) {
        return Usage();
    }
    const auto data = ReadFile(dataPath);
    if (!data) return Fail("cannot read " + dataPath.string());
    auto entries = CarriedEntries(file);
    if (!entries) return 1;
    const auto resourceType = static_cast<platform::WORD>(*typeNumber);
    const auto resourceName = static_cast<platform::WORD>(*nameNumber);
    const platform::LANGID language = TakeOut(*entries, resourceType, resourceName);
    entries->push_back({resourceType, resourceName, language, *data});
    if (!platform::posix::AttachResources(file, resbuilder::WriteRes(*entries))) {
        return Fail("cannot write " + file.string());
    }
    return 0;
}

int Run(const std::vector<std::string_view>& args) {
    if (args.empty()) return Usage();
    const std::string_view command = args[0];
    if (command == "attach" && args.size() == 3) return Attach(fs::path(args[1]), fs::path(args[2]));
    if (command == "strip" && args.size() == 2) return Strip(fs::path(args[1]));
    if (command == "list" && args.size() == 2) return List(fs::path(args[1]));
    if (command == "version" && args.size() >= 2) return Version(fs::path(args[1]), {args.begin() + 2, args.end()});
    if (command == "replace" && args.size() == 5) return Replace(fs::path(args[1]), args[2], args[3], fs::path(args[4]));
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    try {
        return Run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        return Fail(error.what());
    }
}
