// The checks that decide whether the installer may run at all, made while
// the process initialises, and the ones start-up makes afterwards: elevation
// and the instances of the product running beside it.
#pragma once

#include <string>
#include <string_view>

namespace app {

class MessageBoxes;

// Shown, untranslated, on a processor without SSE2.
inline constexpr std::wstring_view kIncompatibleProcessorText =
    L"This Version is not compatible with your Configuration.\n\n"
    L"Cette version n'est pas compatible avec votre configuration.\n\n"
    L"Diese Version ist nicht mit Ihrer Konfiguration kompatibel.";
inline constexpr std::wstring_view kInitializationErrorText = L"Initialization Error";

// The exit codes of a process that cannot run.
inline constexpr unsigned kIncompatibleProcessorExitCode = 1;
inline constexpr unsigned kInitializationErrorExitCode = 0xFFFFFFF5;  // -11

// Ends the process with exit code 1 after saying so when the processor lacks
// SSE2; otherwise remembers that the check passed.
void CheckProcessor(MessageBoxes& boxes);
bool ProcessorCheckPassed();

// The maker's folders, named once per process without checking that they
// exist.
struct MakerFolders {
    std::wstring commonAppData;  // program data + "\Quillon"
    std::wstring appData;        // roaming application data + "\Quillon"
    std::wstring documents;      // the user's Documents
};

// Error mode, runtime locale, common controls, the maker's folders, the
// application identity and the registration in the instance counter. A step
// that fails ends the process with kInitializationErrorExitCode after an
// "Initialization Error" box.
void InitializeProcess(MessageBoxes& boxes);

// The single steps, each true on success.
bool UseUserRuntimeLocale();
bool RequireCommonControls();  // version 6.0 or later, then its classes
bool SettleMakerFolders();
const MakerFolders& ProcessMakerFolders();  // empty until settled

// Adds this process to the instance counter for the rest of its life
// (replacing an earlier registration); silently unregistered when the counter
// cannot be used.
void RegisterRunningInstance();
// Takes this process's unit back (as at the end of the process).
void UnregisterRunningInstance();
// The processes of the application identity now registered, this one
// included; 0 when this process has no counter.
unsigned CountRunningInstances();

// Whether the caller's effective token is an enabled member of the built-in
// Administrators. Raises SecurityError (app/advapi.h) when the test cannot
// be made.
bool IsAdministrator();

}  // namespace app
