// The script and the transcript of a run that may not trust the
// environment naming them (platform/environment_files.h): a script is read
// only from a file no standard user can have written, and a transcript is
// written only to a new file in a folder no standard user can change
// (app/trusted_file.h), both through the system layer, by Windows paths.
#pragma once

#include <stdexcept>
#include <string>

#include "ui/script/script.h"
#include "ui/script/transcript.h"

namespace ui::script {

// A script or transcript the run refuses to use; what() says which and why.
class RefusedFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The script at path, read through the layer while no one may change it.
// A file that cannot be read, is no file or is too long gives the script
// of its problem, as ReadScript does; one that fails the trust rule throws
// RefusedFile.
Script ReadTrustedScript(const std::wstring& path);

// A transcript written to a file made new at path (an existing name, link
// or not, is never opened). Throws RefusedFile when the folder fails the
// trust rule or the file cannot be made.
Transcript CreateTrustedTranscript(const std::wstring& path);

}  // namespace ui::script
