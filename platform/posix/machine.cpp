#include "platform/posix/machine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

#include "platform/locale.h"
#include "platform/path.h"
#include "platform/posix/hostpath.h"
#include "platform/posix/machine_directory.h"
#include "platform/posix/security_defaults.h"
#include "platform/posix/security_store.h"
#include "platform/text.h"

namespace platform::posix {

namespace fs = std::filesystem;

namespace {

enum class ValueKind { Text, YesNo, YesNoHost, Number, Folder, Version };

struct SettingDefinition {
    std::string name;
    ValueKind kind;
    std::string description;
};

constexpr const char* kSettingsFile = "settings.conf";

std::string UserName() {
    const char* user = std::getenv("USER");
    if (user == nullptr || *user == '\0' || std::string_view(user) == "root") return "User";
    return user;
}

std::string HexLangId(unsigned value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%04X", value);
    return buffer;
}

// The user's locale from the host's LANG (or LC_ALL), English when unknown.
unsigned LangIdFromEnvironment() {
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(var);
        if (value == nullptr || *value == '\0') continue;
        const LCID lcid = LocaleNameToLCID(Utf8ToWide(value), 0);
        if (lcid != 0) return LANGIDFROMLCID(lcid);
    }
    return 0x0409;
}

const std::vector<SettingDefinition>& Definitions() {
    static const std::vector<SettingDefinition> definitions{
        {"user.name", ValueKind::Text, "the user's account name; names the profile folder C:\\Users\\<name>"},
        {"user.langid", ValueKind::Number, "the user's default language identifier (LANGID), e.g. 0x0407 for German"},
        {"user.lcid", ValueKind::Number, "the user's default locale (LCID); normally equal to user.langid"},
        {"system.acp", ValueKind::Number, "the system's ANSI code page, e.g. 1252"},
        {"token.administrator", ValueKind::YesNo, "the user is a member of Administrators"},
        {"token.elevated", ValueKind::YesNo, "the process token is elevated (an unelevated administrator has a filtered token)"},
        {"token.privileges", ValueKind::Text, "privileges the token holds, comma-separated (disabled until enabled, except SeChangeNotifyPrivilege, enabled as on every token)"},
        {"cpu.sse2", ValueKind::YesNoHost, "the processor reports SSE2: yes, no, or host (ask the real processor)"},
        {"comctl32.version", ValueKind::Version, "version of the common controls library, major.minor"},
        {"system.missing-exports", ValueKind::Text,
         "system-library functions to hide, comma-separated, e.g. advapi32.dll!AddAccessAllowedAceEx"},
        {"temp", ValueKind::Folder, "the user's temporary folder (GetTempPathW), or none"},
        {"folder.desktop", ValueKind::Folder, "CSIDL_DESKTOP"},
        {"folder.programs", ValueKind::Folder, "CSIDL_PROGRAMS: the user's Start-menu programs"},
        {"folder.personal", ValueKind::Folder, "CSIDL_PERSONAL: the user's Documents"},
        {"folder.startmenu", ValueKind::Folder, "CSIDL_STARTMENU"},
        {"folder.desktopdirectory", ValueKind::Folder, "CSIDL_DESKTOPDIRECTORY: the user's desktop"},
        {"folder.common_startmenu", ValueKind::Folder, "CSIDL_COMMON_STARTMENU"},
        {"folder.common_programs", ValueKind::Folder, "CSIDL_COMMON_PROGRAMS: all users' Start-menu programs"},
        {"folder.common_desktopdirectory", ValueKind::Folder, "CSIDL_COMMON_DESKTOPDIRECTORY: the public desktop"},
        {"folder.appdata", ValueKind::Folder, "CSIDL_APPDATA: the user's roaming application data"},
        {"folder.local_appdata", ValueKind::Folder, "CSIDL_LOCAL_APPDATA"},
        {"folder.common_appdata", ValueKind::Folder, "CSIDL_COMMON_APPDATA: C:\\ProgramData"},
        {"folder.windows", ValueKind::Folder, "CSIDL_WINDOWS"},
        {"folder.system", ValueKind::Folder, "CSIDL_SYSTEM (what a 32-bit program sees: SysWOW64)"},
        {"folder.program_files", ValueKind::Folder, "CSIDL_PROGRAM_FILES (what a 32-bit program sees: Program Files (x86))"},
        {"folder.program_files_common", ValueKind::Folder, "CSIDL_PROGRAM_FILES_COMMON"},
        {"folder.common_documents", ValueKind::Folder, "CSIDL_COMMON_DOCUMENTS: C:\\Users\\Public\\Documents"},
    };
    return definitions;
}

const SettingDefinition* FindDefinition(std::string_view name) {
    for (const auto& definition : Definitions()) {
        if (definition.name == name) return &definition;
    }
    return nullptr;
}

std::string ComputeDefault(std::string_view name) {
    const std::string profile = "C:\\Users\\" + UserName();
    static const std::map<std::string, std::string, std::less<>> folders{
        {"folder.desktop", "<profile>\\Desktop"},
        {"folder.programs", "<profile>\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
        {"folder.personal", "<profile>\\Documents"},
        {"folder.startmenu", "<profile>\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
        {"folder.desktopdirectory", "<profile>\\Desktop"},
        {"folder.common_startmenu", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu"},
        {"folder.common_programs", "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs"},
        {"folder.common_desktopdirectory", "C:\\Users\\Public\\Desktop"},
        {"folder.appdata", "<profile>\\AppData\\Roaming"},
        {"folder.local_appdata", "<profile>\\AppData\\Local"},
        {"folder.common_appdata", "C:\\ProgramData"},
        {"folder.windows", "C:\\Windows"},
        {"folder.system", "C:\\Windows\\SysWOW64"},
        {"folder.program_files", "C:\\Program Files (x86)"},
        {"folder.program_files_common", "C:\\Program Files (x86)\\Common Files"},
        {"folder.common_documents", "C:\\Users\\Public\\Documents"},
        {"temp", "<profile>\\AppData\\Local\\Temp"},
    };
    if (auto it = folders.find(name); it != folders.end()) {
        std::string value = it->second;
        if (value.rfind("<profile>", 0) == 0) value.replace(0, 9, profile);
        return value;
    }
    if (name == "user.name") return UserName();
    if (name == "user.langid" || name == "user.lcid") return HexLangId(LangIdFromEnvironment());
    if (name == "system.acp") {
        const auto acp = GetLocaleInfoNumber(LangIdFromEnvironment(), LOCALE_IDEFAULTANSICODEPAGE);
        return std::to_string(acp && *acp != 0 ? *acp : 1252);
    }
    if (name == "token.administrator" || name == "token.elevated") return "yes";
    if (name == "token.privileges") {
        return "SeBackupPrivilege,SeRestorePrivilege,SeShutdownPrivilege,SeChangeNotifyPrivilege";
    }
    if (name == "cpu.sse2") return "host";
    if (name == "comctl32.version") return "6.16";
    return {};
}

bool ParseNumber(std::string_view text, unsigned long& value) {
    if (text.empty()) return false;
    const std::string s(text);
    char* end = nullptr;
    value = std::strtoul(s.c_str(), &end, 0);
    return end != s.c_str() && *end == '\0';
}

bool Validate(const SettingDefinition& definition, std::string_view value, std::string* why) {
    auto fail = [&](const char* text) {
        if (why != nullptr) *why = text;
        return false;
    };
    unsigned long number = 0;
    switch (definition.kind) {
    case ValueKind::Text:
        if (value.find('\n') != std::string_view::npos) return fail("the value must be one line");
        return true;
    case ValueKind::YesNo:
        if (value != "yes" && value != "no") return fail("the value must be yes or no");
        return true;
    case ValueKind::YesNoHost:
        if (value != "yes" && value != "no" && value != "host") return fail("the value must be yes, no or host");
        return true;
    case ValueKind::Number:
        if (!ParseNumber(value, number) || number > 0xFFFFFFFFul) return fail("the value must be a number (decimal or 0x hexadecimal)");
        return true;
    case ValueKind::Version: {
        const auto dot = value.find('.');
        unsigned long major = 0, minor = 0;
        if (dot == std::string_view::npos || !ParseNumber(value.substr(0, dot), major) ||
            !ParseNumber(value.substr(dot + 1), minor) || major > 0xFFFF || minor > 0xFFFF) {
            return fail("the value must be a version major.minor, e.g. 6.16");
        }
        return true;
    }
    case ValueKind::Folder:
        if (value == "none") return true;
        if (!IsAbsolutePath(Utf8ToWide(value)) || SplitPath(Utf8ToWide(value)).rootName.size() != 2) {
            return fail("the value must be an absolute Windows path such as C:\\Folder, or none");
        }
        return true;
    }
    return true;
}

// The settings file, cached and re-read when it changes on disk so that
// another process's "machine set" is seen at once.
struct SettingsCache {
    std::mutex mutex;
    fs::path directory;  // empty until resolved
    bool ensured = false;
    std::map<std::string, std::string, std::less<>> values;
    struct timespec mtime {};
    off_t size = -1;
};

SettingsCache& Cache() {
    static SettingsCache cache;
    return cache;
}

std::map<std::string, std::string, std::less<>> ReadSettingsFile(const fs::path& file) {
    std::map<std::string, std::string, std::less<>> values;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        auto trim = [](std::string s) {
            const auto b = s.find_first_not_of(" \t\r");
            const auto e = s.find_last_not_of(" \t\r");
            return b == std::string::npos ? std::string{} : s.substr(b, e - b + 1);
        };
        values[trim(line.substr(0, eq))] = trim(line.substr(eq + 1));
    }
    return values;
}

std::string SettingsText(const std::map<std::string, std::string, std::less<>>& values) {
    std::ostringstream out;
    out << "# Settings of this machine. Change them with: machine set NAME VALUE\n";
    for (const auto& definition : Definitions()) {
        out << "\n# " << definition.description << "\n";
        auto it = values.find(definition.name);
        out << definition.name << " = " << (it != values.end() ? it->second : ComputeDefault(definition.name)) << "\n";
    }
    return out.str();
}

// Writes the whole file through a temporary name so that readers never see
// half a file. With exclusive, an existing file wins (first creator wins).
bool WriteSettingsFile(const fs::path& file, const std::string& text, bool exclusive) {
    const fs::path temp = file.string() + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::trunc);
        out << text;
        if (!out) return false;
    }
    if (exclusive) {
        const bool linked = ::link(temp.c_str(), file.c_str()) == 0;
        ::unlink(temp.c_str());
        return linked;
    }
    return ::rename(temp.c_str(), file.c_str()) == 0;
}

// A setting's value as a settings file gives it, else its default.
std::string SettingIn(const std::map<std::string, std::string, std::less<>>& values, std::string_view name) {
    const auto it = values.find(name);
    return it != values.end() ? it->second : ComputeDefault(name);
}

// Marks a machine whose folders carry the default access lists of a
// current Windows; a machine made before them has no such file.
constexpr const char* kAccessModelFile = "access-model";

// The drive folder and the host folder of a setting's Windows path; empty
// for one that names no drive.
std::pair<fs::path, fs::path> HostFolderOf(const fs::path& directory, const std::string& value) {
    const PathElements e = SplitPath(Utf8ToWide(value));
    if (e.rootName.size() != 2) return {};
    const fs::path drive = directory / (std::string("drive_") + static_cast<char>((e.rootName[0] | 0x20) & 0x7F));
    fs::path host = drive;
    for (const auto& name : e.names) host /= WideToUtf8(name);
    return {drive, host};
}

// The system folders with their lists, then every folder a setting names,
// inheriting from them. With resetAccessLists, existing folders get the
// default lists again.
void CreateDefaultLayout(const fs::path& directory, bool resetAccessLists) {
    const auto values = ReadSettingsFile(directory / kSettingsFile);
    security::ApplySystemFolderLists(directory / "drive_c", SettingIn(values, "user.name"), resetAccessLists);
    for (const auto& definition : Definitions()) {
        if (definition.kind != ValueKind::Folder) continue;
        const std::string folder = SettingIn(values, definition.name);
        if (folder == "none") continue;
        const auto [drive, host] = HostFolderOf(directory, folder);
        if (!host.empty()) security::CreateFoldersInheriting(drive, host, resetAccessLists);
    }
}

void MarkAccessModel(const fs::path& directory) {
    std::ofstream(directory / kAccessModelFile) << "Windows 10/11 default access lists\n";
}

void EnsureLocked(SettingsCache& cache) {
    if (cache.directory.empty()) cache.directory = ChooseMachineDirectory();
    if (cache.ensured) return;
    SecureMachineDirectory(cache.directory);
    const fs::path file = cache.directory / kSettingsFile;
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        WriteSettingsFile(file, SettingsText({}), /*exclusive=*/true);
        CreateDefaultLayout(cache.directory, false);
        MarkAccessModel(cache.directory);
        // Z: shows the host's own files, so programs outside the machine
        // (the build folder, for one) still have a Windows path.
        fs::create_directory_symlink("/", cache.directory / "drive_z", ec);
    } else if (!fs::exists(cache.directory / kAccessModelFile, ec) &&
               fs::is_directory(cache.directory / "drive_c", ec)) {
        // A machine made before the default lists gets the system folders
        // it lacks (Windows\Temp, where the installer works) with their
        // lists; what it has keeps its own. A newer machine has them all,
        // unless someone took one away on purpose.
        security::ApplySystemFolderLists(cache.directory / "drive_c",
                                         SettingIn(ReadSettingsFile(file), "user.name"), false);
    }
    cache.ensured = true;
}

void RefreshLocked(SettingsCache& cache) {
    EnsureLocked(cache);
    const fs::path file = cache.directory / kSettingsFile;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        cache.values.clear();
        cache.size = -1;
        return;
    }
    if (st.st_size == cache.size && st.st_mtim.tv_sec == cache.mtime.tv_sec &&
        st.st_mtim.tv_nsec == cache.mtime.tv_nsec) {
        return;
    }
    cache.values = ReadSettingsFile(file);
    cache.size = st.st_size;
    cache.mtime = st.st_mtim;
}

}  // namespace

fs::path MachineDirectory() {
    auto& cache = Cache();
    std::lock_guard guard(cache.mutex);
    if (cache.directory.empty()) cache.directory = ChooseMachineDirectory();
    return cache.directory;
}

void EnsureMachine() {
    auto& cache = Cache();
    std::lock_guard guard(cache.mutex);
    EnsureLocked(cache);
}

void UseMachine(const fs::path& directory) {
    auto& cache = Cache();
    std::lock_guard guard(cache.mutex);
    cache.directory = fs::absolute(directory);
    cache.ensured = false;
    cache.values.clear();
    cache.size = -1;
}

const std::vector<SettingInfo>& KnownSettings() {
    static const std::vector<SettingInfo> infos = [] {
        std::vector<SettingInfo> out;
        for (const auto& definition : Definitions()) out.push_back({definition.name, definition.description});
        return out;
    }();
    return infos;
}

std::string DefaultSetting(std::string_view name) { return ComputeDefault(name); }

std::optional<std::string> GetSetting(std::string_view name) {
    if (FindDefinition(name) == nullptr) return std::nullopt;
    auto& cache = Cache();
    std::lock_guard guard(cache.mutex);
    RefreshLocked(cache);
    if (auto it = cache.values.find(name); it != cache.values.end()) return it->second;
    return ComputeDefault(name);
}

bool SetSetting(std::string_view name, std::string_view value, std::string* why) {
    const SettingDefinition* definition = FindDefinition(name);
    if (definition == nullptr) {
        if (why != nullptr) *why = "unknown setting";
        return false;
    }
    if (!Validate(*definition, value, why)) return false;
    auto& cache = Cache();
    std::lock_guard guard(cache.mutex);
    RefreshLocked(cache);
    auto values = cache.values;
    values[std::string(name)] = std::string(value);
    if (!WriteSettingsFile(cache.directory / kSettingsFile, SettingsText(values), false)) {
        if (why != nullptr) *why = "the settings file cannot be written";
        return false;
    }
    cache.size = -1;  // re-read on next access
    if (definition->kind == ValueKind::Folder && value != "none") CreateDefaultLayout(cache.directory, false);
    return true;
}

bool HasAccessModel() {
    auto& cache = Cache();
    std::lock_guard guard(cache.mutex);
    EnsureLocked(cache);
    std::error_code ec;
    return fs::exists(cache.directory / kAccessModelFile, ec);
}

void ResetAccessLists() {
    auto& cache = Cache();
    std::lock_guard guard(cache.mutex);
    EnsureLocked(cache);
    CreateDefaultLayout(cache.directory, true);
    MarkAccessModel(cache.directory);
}

bool SettingIsYes(std::string_view name) {
    const auto value = GetSetting(name);
    return value && *value == "yes";
}

std::optional<unsigned long> SettingNumber(std::string_view name) {
    const auto value = GetSetting(name);
    unsigned long number = 0;
    if (!value || !ParseNumber(*value, number)) return std::nullopt;
    return number;
}

}  // namespace platform::posix
