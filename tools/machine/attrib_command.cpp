// machine attrib: shows or changes a file's Windows attributes, with the
// output of the system's attrib command (Windows 7 layout):
//   "A  SHR  I    C:\path\file"
// archive in column 1, system, hidden and read-only in columns 4 to 6,
// not-content-indexed in column 9, the path from column 14.

#include <cctype>
#include <iostream>
#include <string>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/posix/hostpath.h"
#include "platform/text.h"
#include "tools/machine/commands.h"

namespace machine_tool {

namespace {

constexpr const char* kUsage = "attrib [+R|-R] [+H|-H] [+S|-S] [+A|-A] WINPATH";

struct Change {
    platform::DWORD set = 0;
    platform::DWORD clear = 0;
};

platform::DWORD AttributeOfLetter(char letter) {
    switch (std::toupper(static_cast<unsigned char>(letter))) {
    case 'R': return platform::FILE_ATTRIBUTE_READONLY;
    case 'H': return platform::FILE_ATTRIBUTE_HIDDEN;
    case 'S': return platform::FILE_ATTRIBUTE_SYSTEM;
    case 'A': return platform::FILE_ATTRIBUTE_ARCHIVE;
    case 'I': return platform::FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    default: return 0;
    }
}

// "+R" or "-h"; false for anything else.
bool ParseSwitch(const std::string& arg, Change& change) {
    if (arg.size() != 2 || (arg[0] != '+' && arg[0] != '-')) return false;
    const platform::DWORD attribute = AttributeOfLetter(arg[1]);
    if (attribute == 0) return false;
    (arg[0] == '+' ? change.set : change.clear) |= attribute;
    return true;
}

std::string Columns(platform::DWORD attributes) {
    std::string columns(13, ' ');
    auto mark = [&](std::size_t column, platform::DWORD attribute, char letter) {
        if ((attributes & attribute) != 0) columns[column] = letter;
    };
    mark(0, platform::FILE_ATTRIBUTE_ARCHIVE, 'A');
    mark(3, platform::FILE_ATTRIBUTE_SYSTEM, 'S');
    mark(4, platform::FILE_ATTRIBUTE_HIDDEN, 'H');
    mark(5, platform::FILE_ATTRIBUTE_READONLY, 'R');
    mark(8, platform::FILE_ATTRIBUTE_NOT_CONTENT_INDEXED, 'I');
    return columns;
}

// The path as the file system spells it.
std::wstring DisplayPath(const std::wstring& path) {
    const auto host = platform::posix::ToHostPath(path);
    if (host.error == 0) {
        if (auto windows = platform::posix::ToWindowsPath(host.path)) return *windows;
    }
    return platform::GetFullPath(path);
}

}  // namespace

int RunAttrib(Args args) {
    Change change;
    std::string target;
    for (const auto& arg : args) {
        if (ParseSwitch(arg, change)) continue;
        const bool badSwitch = !arg.empty() && (arg[0] == '+' || (arg[0] == '-' && arg.size() == 2));
        if (!target.empty() || arg.empty() || badSwitch) return Usage(kUsage);
        target = arg;
    }
    if (target.empty()) return Usage(kUsage);

    const std::wstring path = platform::Utf8ToWide(target);
    const platform::DWORD attributes = platform::GetFileAttributesW(path.c_str());
    if (attributes == platform::INVALID_FILE_ATTRIBUTES) {
        std::cout << "File not found - " << target << "\n";
        return 1;
    }
    if (change.set == 0 && change.clear == 0) {
        std::cout << Columns(attributes) << platform::WideToUtf8(DisplayPath(path)) << "\n";
        return 0;
    }
    const platform::DWORD wanted = (attributes & ~change.clear) | change.set;
    if (!platform::SetFileAttributesW(path.c_str(), wanted & ~platform::FILE_ATTRIBUTE_DIRECTORY)) {
        std::cerr << "machine: attrib " << target << ": error " << platform::GetLastError() << "\n";
        return 1;
    }
    return 0;
}

}  // namespace machine_tool
