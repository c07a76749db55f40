#include "ui/script/environment_files.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/environment_files.h"
#include "platform/text.h"

namespace ui::script {

namespace {

// The variable's value (UTF-8); nullopt when unset or empty.
std::optional<std::string> Variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') return std::nullopt;
    return std::string(value);
}

std::filesystem::path HostPath(std::string_view utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace

std::optional<Script> ScriptFromEnvironment() {
    const std::optional<std::string> path = Variable("INSTALLER_SCRIPT");
    if (!path) return std::nullopt;
    // Standard input is given by whatever started the program: on Windows
    // an elevated program never inherits handles from a standard user's.
    if (*path == kScriptOnStandardInput) return ReadScript(std::cin, "on standard input");
    if (platform::EnvironmentFilesNeedTrust()) return ReadTrustedScript(platform::Utf8ToWide(*path));
    return ReadScript(HostPath(*path));
}

Transcript TranscriptFromEnvironment(bool quiet) {
    const std::optional<std::string> path = Variable("INSTALLER_TRANSCRIPT");
    if (!path) return quiet ? Transcript::Nowhere() : Transcript(std::nullopt);
    if (platform::EnvironmentFilesNeedTrust()) return CreateTrustedTranscript(platform::Utf8ToWide(*path));
    return Transcript(HostPath(*path));
}

}  // namespace ui::script
