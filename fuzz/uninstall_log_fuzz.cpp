// The uninstall log reader on arbitrary bytes. The first byte chooses the
// thread's locale (and so the code page of a log without byte order mark);
// the rest is written as the log file of a throw-away machine and read. Nothing may crash, hang or read out of bounds, and what
// the reader keeps must hold what the writer relies on.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "journal/uninstall_log_reader.h"
#include "platform/locale.h"
#include "platform/posix/hostpath.h"
#include "fuzz/throwaway_machine.h"
#include "platform/posix/machine.h"

namespace {

constexpr const wchar_t* kLog = L"C:\\Fuzz\\Uninstall.ulog";
// Western, Cyrillic, Greek and a multi-byte code page (932).
constexpr platform::LCID kLocales[] = {0x0409, 0x0419, 0x0408, 0x0411};

void CheckEntries(const journal::UninstallLog& log) {
    for (const journal::ChangeEntry& entry : log.entries) {
        if (entry.kind < journal::Folder || entry.kind > journal::RuntimeSetup) std::abort();
        if (entry.value < -1 || entry.value > 0xFE) std::abort();
        if (!entry.backupPath.empty()) std::abort();
        const bool registry = entry.kind == journal::UninstallKey || entry.kind == journal::Associations;
        if (registry && !entry.path.empty()) std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzing::UseThrowawayMachine("ulog-fuzz");
    // A folder a log may name, so that taking over existing folders runs too.
    std::filesystem::create_directories(platform::posix::ToHostPath(L"C:\\Fuzz").path);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    if (!platform::SetThreadLocale(kLocales[data[0] % std::size(kLocales)])) std::abort();
    {
        std::ofstream out(platform::posix::ToHostPath(kLog).path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), static_cast<std::streamsize>(size - 1));
    }
    CheckEntries(journal::ReadUninstallLog(kLog));
    return 0;
}
