#include "tests/sweep/fault_points.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace sweep {

namespace {

const std::wstring kProductFolder = L"C:\\Program Files (x86)\\Quillon\\Carpentix 7";
const std::wstring kUninstallKey =
    L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Carpentix 7";
const std::wstring kUninstallParent = L"HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
const std::wstring kProductKey = L"HKEY_LOCAL_MACHINE\\Software\\Quillon";
const std::wstring kStartMenu = L"C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\Quillon\\Carpentix 7";

const std::string kShortcuts = "Shortcuts Creation...";
const std::string kRegistry = "Registry Data Writing...";
const std::string kLog = "Installation Data Writing...";

// The uninstall registration creates its key and writes its values; only
// the key, its display name and its uninstall command decide the step's
// result. Then the program location's key and value.
constexpr unsigned kUninstallKeyWrites = 13;
constexpr unsigned kUninstallKeyDecidingWrites = 3;
constexpr unsigned kProductKeyWrites = 2;

std::string TestName(const std::string& text) {
    std::string name;
    for (const char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

FaultPoint Fixed(std::string name, std::string operation, std::wstring path, unsigned nth, Outcome outcome,
                 std::string failedStep = {}) {
    FaultPoint point;
    point.name = std::move(name);
    point.operation = std::move(operation);
    point.path = std::move(path);
    point.nth = nth;
    point.outcome = outcome;
    point.failedStep = std::move(failedStep);
    return point;
}

void AddExtractionPoints(const std::vector<PackageEntry>& entries, std::vector<FaultPoint>& points) {
    const auto largest = std::max_element(entries.begin(), entries.end(),
                                          [](const auto& a, const auto& b) { return a.size < b.size; });
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string file = TestName(entries[i].fileName());
        auto add = [&](const std::string& operation, const std::string& suffix, Call call) {
            FaultPoint point;
            point.name = file + "_" + suffix;
            point.operation = operation;
            point.entry = i;
            point.call = call;
            point.outcome = Outcome::RolledBack;
            // Once per entry: a run after this rollback starts clean.
            point.installAgain = suffix == "FirstWrite";
            points.push_back(point);
        };
        add("file-create", "Create", Call::First);
        add("file-write", "FirstWrite", Call::First);
        if (entries.begin() + static_cast<std::ptrdiff_t>(i) == largest) {
            add("file-write", "MiddleWrite", Call::Middle);
            add("file-write", "LastWrite", Call::Last);
        }
        add("file-read", "FirstReadBack", Call::First);
    }
}

// The attributes of the user's own file while it is copied aside, and of
// the copy in the backup folder: a copy that keeps other attributes still
// restores the file.
void AddOwnFilePoints(std::vector<FaultPoint>& points) {
    for (const unsigned nth : {1u, 2u}) {
        FaultPoint point = Fixed("OwnDataFile_SetAttributes" + std::to_string(nth), "set-attributes", {}, nth,
                                 Outcome::Completes);
        point.ownFile = true;
        points.push_back(point);
    }
    points.push_back(Fixed("OwnDataFileCopy_SetAttributes", "set-attributes", L"<Backups>", 1, Outcome::Completes));
}

void AddShortcutPoints(std::vector<FaultPoint>& points) {
    const struct {
        const char* name;
        std::wstring path;
    } shortcuts[] = {
        {"MenuProgramShortcut_Create", kStartMenu + L"\\Carpentix 7.10p.lnk"},
        {"MenuUninstallShortcut_Create", kStartMenu + L"\\Uninstall Carpentix.lnk"},
        {"DesktopShortcut_Create", L"C:\\Users\\Public\\Desktop\\Carpentix 7.10p.lnk"},
    };
    for (const auto& shortcut : shortcuts) {
        points.push_back(Fixed(shortcut.name, "file-create", shortcut.path, 1, Outcome::StepFails, kShortcuts));
    }
}

// Counted from the installer's start: its start-up reads both keys once.
void AddRegistryPoints(std::vector<FaultPoint>& points) {
    // Start-up takes a key it cannot open for one that is not there.
    points.push_back(Fixed("StartupUninstallKey_Open", "registry-open", kUninstallKey, 1, Outcome::Completes));
    points.push_back(Fixed("StartupProductKey_Open", "registry-open", kProductKey, 1, Outcome::Completes));

    points.push_back(
        Fixed("UninstallParentKey_Open", "registry-open", kUninstallParent, 2, Outcome::StepFails, kRegistry));
    points.push_back(Fixed("UninstallKey_Open", "registry-open", kUninstallKey, 2, Outcome::StepFails, kRegistry));
    for (unsigned nth = 1; nth <= kUninstallKeyWrites; ++nth) {
        const bool decides = nth <= kUninstallKeyDecidingWrites;
        points.push_back(Fixed("UninstallKey_Write" + std::to_string(nth), "registry-write", kUninstallKey, nth,
                               decides ? Outcome::StepFails : Outcome::Completes, decides ? kRegistry : ""));
    }
    // The program location is not part of the step's result.
    points.push_back(Fixed("ProductKey_Open", "registry-open", kProductKey, 2, Outcome::Completes));
    for (unsigned nth = 1; nth <= kProductKeyWrites; ++nth) {
        points.push_back(
            Fixed("ProductKey_Write" + std::to_string(nth), "registry-write", kProductKey, nth, Outcome::Completes));
    }
    // One more than the table knows must find no call: the table is complete.
    points.push_back(Fixed("UninstallKey_NoWriteBeyond", "registry-write", kUninstallKey, kUninstallKeyWrites + 1,
                           Outcome::Completes));
    points.push_back(Fixed("ProductKey_NoWriteBeyond", "registry-write", kProductKey, kProductKeyWrites + 1,
                           Outcome::Completes));
}

void AddProgramPoints(std::vector<FaultPoint>& points) {
    const std::wstring program = kProductFolder + L"\\Carpentix.exe";
    points.push_back(Fixed("RegistrationRun_Start", "process-start", program, 1, Outcome::StepFails, kRegistry));
    points.push_back(Fixed("RegistrationRun_NoStartBeyond", "process-start", program, 2, Outcome::Completes));
    // Read-only programs are a protection, not a step of their own.
    points.push_back(Fixed("MainProgram_SetReadOnly", "set-attributes", program, 1, Outcome::Completes));
    points.push_back(
        Fixed("Uninstaller_SetReadOnly", "set-attributes", kProductFolder + L"\\Uninstall.exe", 1, Outcome::Completes));
}

void AddLogPoints(std::vector<FaultPoint>& points) {
    const std::wstring log = kProductFolder + L"\\Uninstall.ulog";
    // Clearing an earlier log's read-only attribute and setting the new
    // log's attributes afterwards do not decide whether the log was written.
    points.push_back(Fixed("UninstallLog_ClearAttributes", "set-attributes", log, 1, Outcome::Completes));
    points.push_back(Fixed("UninstallLog_SetAttributes", "set-attributes", log, 2, Outcome::Completes));
    for (const char* operation : {"file-create", "file-write"}) {
        FaultPoint point = Fixed(std::string("UninstallLog_") + (operation[5] == 'c' ? "Create" : "FirstWrite"),
                                 operation, log, 1, Outcome::StepFails, kLog);
        point.logWritten = false;
        points.push_back(point);
    }
}

}  // namespace

std::vector<FaultPoint> FaultPoints(const std::vector<PackageEntry>& entries) {
    std::vector<FaultPoint> points;
    AddExtractionPoints(entries, points);
    AddOwnFilePoints(points);
    AddShortcutPoints(points);
    AddRegistryPoints(points);
    AddProgramPoints(points);
    AddLogPoints(points);
    return points;
}

std::size_t OwnFileEntry(const std::vector<PackageEntry>& entries, const FaultPoint& point) {
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].kind != "UserDataFile" || (point.entry == i && !point.ownFile)) continue;
        if (!chosen || entries[i].size < entries[*chosen].size) chosen = i;
    }
    if (!chosen) throw std::runtime_error("the package has no user data file the point leaves alone");
    return *chosen;
}

}  // namespace sweep
