// Shell change notifications. There is no shell to tell, so each event is
// appended as one line to the machine's shell-notifications.log, where tests
// and the machine tool can read what the installer announced.

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "platform/posix/machine.h"
#include "platform/shell.h"
#include "platform/text.h"

namespace platform {

namespace {

// Low byte of the flags names the item type; the rest are delivery flags.
constexpr UINT kTypeMask = 0x00FF;

std::string EventName(LONG eventId) {
    switch (eventId) {
    case SHCNE_MKDIR: return "mkdir";
    case SHCNE_RMDIR: return "rmdir";
    case SHCNE_CREATE: return "create";
    case SHCNE_DELETE: return "delete";
    case SHCNE_ASSOCCHANGED: return "assocchanged";
    default: return "event " + std::to_string(static_cast<unsigned long>(static_cast<DWORD>(eventId)));
    }
}

// The whole line in one write to a file opened for appending, so that lines
// of several processes never interleave.
void AppendLine(const std::string& line) {
    posix::EnsureMachine();
    const std::string file = (posix::MachineDirectory() / "shell-notifications.log").string();
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    const ssize_t written = ::write(fd, line.data(), line.size());
    static_cast<void>(written);  // a lost notification harms nobody
    ::close(fd);
}

}  // namespace

void SHChangeNotify(LONG eventId, UINT flags, const wchar_t* item1, const wchar_t* item2) {
    std::string line = EventName(eventId);
    // Only path items can be shown; item lists carry no text here.
    if ((flags & kTypeMask) == SHCNF_PATHW) {
        for (const wchar_t* item : {item1, item2}) {
            if (item != nullptr) line += " " + WideToUtf8(item);
        }
    }
    line += "\n";
    AppendLine(line);
}

}  // namespace platform
