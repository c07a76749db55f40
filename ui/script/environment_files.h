// The script and the transcript the environment names for a run:
// INSTALLER_SCRIPT and INSTALLER_TRANSCRIPT. Where the layer says such files
// need trust (platform/environment_files.h: on Windows, where a standard
// user can set the variables of the same account's elevated runs), they are
// used only as ui/script/trusted_files.h allows; elsewhere they are host
// files, read and written as they are. A script may also come on standard
// input, the transcript go to standard output: both are what started the
// program gave it, on every system.
#pragma once

#include <optional>
#include <string_view>

#include "ui/script/script.h"
#include "ui/script/transcript.h"
#include "ui/script/trusted_files.h"

namespace ui::script {

// INSTALLER_SCRIPT's value for a script on standard input.
inline constexpr std::string_view kScriptOnStandardInput = "-";

// The script INSTALLER_SCRIPT names (on standard input for "-"), read and
// parsed; nullopt when the variable is unset or empty. Throws RefusedFile
// for a script file the run may not trust.
std::optional<Script> ScriptFromEnvironment();

// The transcript to the file INSTALLER_TRANSCRIPT names; when the variable
// is unset or empty, to standard output, or nowhere when quiet. Throws
// RefusedFile for a file the run may not make.
Transcript TranscriptFromEnvironment(bool quiet = false);

}  // namespace ui::script
