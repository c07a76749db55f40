// The installation's answer to each notification of the package reader: it
// decides by an entry's kind whether the entry is written, records every
// written file in the change journal, keeps the user's own data, and reports
// each step on the install page.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

#include "engine/install_page.h"
#include "journal/change_journal.h"
#include "package/notification.h"

namespace engine {

// Where this run placed the two programs that later steps work on.
struct ExtractedPrograms {
    std::wstring mainProgram;
    std::wstring uninstaller;
};

class ExtractionCallback {
public:
    // package: the stream being extracted, verified at `start` and rewound.
    // installKind: the kind of run (app::InstallKind). temporaryFiles: the
    // run's work folder's list, to which temporary entries are added.
    ExtractionCallback(InstallPage& page, journal::CChangeJournal& journal, std::istream& package,
                       std::int32_t installKind, std::vector<std::wstring>& temporaryFiles);

    // Window messages are handled after every notification. Raises
    // damaged_package at `start` when the package fails verification.
    package::notification::result operator()(const package::notification& note);

    const ExtractedPrograms& programs() const { return programs_; }

private:
    using result = package::notification::result;

    result On(const package::notification::start&);
    result On(const package::notification::finish&);
    result On(const package::notification::file_begin& begin);
    result On(const package::notification::file_end& end);
    result On(const package::notification::progress& progress);
    result On(const package::notification::error& error);

    result BeginUserData(const package::PackageEntry& entry);
    result Write(const package::PackageEntry& entry);
    void EndLogLine(unsigned text);

    InstallPage& page_;
    journal::CChangeJournal& journal_;
    std::istream& package_;
    std::int32_t installKind_;
    std::vector<std::wstring>& temporaryFiles_;
    ExtractedPrograms programs_;
};

}  // namespace engine
