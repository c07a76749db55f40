// The graphics runtime prerequisite: the runtime's setup library, extracted
// into the run's work folder, is asked for the runtime already installed
// and, when that is recent enough to be updated, run with a callback that
// answers every message of the setup without showing it. A setup that fails
// never stops the installation.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/install_page.h"
#include "engine/temporary_work_folder.h"
#include "journal/change_journal.h"
#include "journal/file_identity.h"
#include "platform/module.h"

namespace engine {

// The oldest installed runtime the setup updates. Version and revision are
// each compared on their own: a newer version with a smaller revision does
// not qualify.
inline constexpr std::uint32_t kMinimumRuntimeVersion = 0x00040009;
inline constexpr std::uint32_t kMinimumRuntimeRevision = 0x387;
bool RuntimeQualifies(std::uint32_t version, std::uint32_t revision);

// The setup library's file in the work folder.
inline constexpr const wchar_t* kRuntimeSetupLibrary = L"DSetup.dll";

class GraphicsRuntimeSetup {
public:
    // Loads the setup library by its full path in the work folder, and only
    // when this run created that folder (nothing is searched for) and every
    // file the run extracted there is still the one it wrote: those files
    // are held open, not to be written or deleted, until the library is
    // released. Then asks it for the installed runtime. The library stays
    // loaded only when the setup applies.
    explicit GraphicsRuntimeSetup(const TemporaryWorkFolder& workFolder);
    GraphicsRuntimeSetup(const GraphicsRuntimeSetup&) = delete;
    GraphicsRuntimeSetup& operator=(const GraphicsRuntimeSetup&) = delete;
    ~GraphicsRuntimeSetup();

    bool Applies() const { return module_ != nullptr; }

    // Runs the setup on the work folder. Its progress reports let the page
    // handle its window messages. True when the setup succeeded, also when
    // it asks for a restart; false when it failed or a function is missing.
    // ownerWindow: the install page's window where there is one.
    bool Run(InstallPage& page, void* ownerWindow = nullptr);

private:
    void Release();

    std::wstring folder_;
    std::vector<journal::OpenedFile> held_;  // released after the library
    platform::HMODULE module_ = nullptr;
};

enum class RuntimeStepOutcome {
    NotRun,     // the setup does not apply, or ran successfully before: no log line
    Succeeded,  // the log line ends in "OK"
    Failed,     // the log line ends in "Failed"
};

// The step of the installation: runs the setup when it applies, unless the
// earlier installation ran it successfully and this is not a reinstallation
// of the same version; records it in the journal (committed with the step's
// text) and shows the step's line on the page. installKind: app::InstallKind.
RuntimeStepOutcome RunGraphicsRuntimeStep(const TemporaryWorkFolder& workFolder, std::int32_t installKind,
                                          journal::CChangeJournal& journal, InstallPage& page,
                                          void* ownerWindow = nullptr);

}  // namespace engine
