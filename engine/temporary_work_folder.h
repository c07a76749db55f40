// The run's private work folder: the pieces needed only while the
// installation runs (the graphics runtime setup) are extracted into it, and
// it goes away with them when the run ends, successful or not. Nothing of it
// reaches the journal. It lies in the system's temporary folder
// (<Windows>\Temp), not the user's: the user owns their temporary folder and
// could rename the work folder away and put their own library in its place,
// which the elevated run would then load.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "journal/file_identity.h"
#include "platform/random.h"

namespace engine {

// Fills the buffer with random bytes; false when the generator fails, with
// the thread's last error set. platform::GenerateRandom, or a test's own.
using RandomBytes = bool (*)(std::span<std::byte> buffer);

// The longest user's temporary folder (trailing backslash included) that
// leaves room for the work folder's name in a 260-character path buffer.
// A longer one is refused: the name would not fit, and the run's files
// would land in the user's temporary folder itself.
inline constexpr std::size_t kLongestTemporaryPath = 213;

// Sets temporaryFolder to "<Windows>\Temp\quillon_{<random version-4
// UUID>}". Nothing is created. False, with temporaryFolder unchanged and an
// error text "%08x (<call>)" of the thread's last error and the call that
// failed, when the user has no usable temporary folder (GetTempPath, still
// asked first), the system's cannot be named (CreateDirectory), or there are
// no random bytes (BCryptGenRandom).
bool MakeTemporaryFolderName(std::wstring& temporaryFolder, std::wstring& errorText,
                             RandomBytes random = platform::GenerateRandom);

// One run's work folder: created by the run itself, so that nothing another
// program placed there can be taken for the run's own; its files are listed
// as they are extracted and deleted at the clean-up.
class TemporaryWorkFolder {
public:
    explicit TemporaryWorkFolder(std::wstring folder);
    TemporaryWorkFolder(const TemporaryWorkFolder&) = delete;
    TemporaryWorkFolder& operator=(const TemporaryWorkFolder&) = delete;
    // Cleans up when the run has not.
    ~TemporaryWorkFolder();

    // Creates the folder with an access list of SYSTEM and Administrators
    // only, given at the creation, not inherited, passed on to what is
    // extracted into it. False with an error text "%08x (CreateDirectory)"
    // when a file or folder of that name exists already (never used then),
    // or the folder cannot be made.
    bool Create(std::wstring& errorText);

    // A file extracted into the folder, in extraction order.
    void AddFile(const std::wstring& path);
    // The list the extraction adds to.
    std::vector<std::wstring>& files() { return files_; }

    // Notes which file each listed name leads to, once the extraction has
    // written them: what is used later must be these very files.
    void RecordExtracted();
    // Opens every listed file and holds it, without letting anyone write or
    // delete it, as long as the returned handles live; nullopt, with nothing
    // held, when a file is missing or is no longer the one extracted.
    std::optional<std::vector<journal::OpenedFile>> HoldExtracted() const;
    const std::wstring& folder() const { return folder_; }
    // True from a successful Create until a clean-up removed the folder: only then does the
    // folder hold what this run put there.
    bool created() const { return created_; }

    // Deletes the listed files in order, then the folder if this object
    // created it and it is empty. What cannot be deleted stays listed and is
    // tried again at the next clean-up, the last one when the object goes.
    // Reports nothing.
    void CleanUp();

private:
    std::wstring folder_;
    std::vector<std::wstring> files_;
    std::vector<std::optional<journal::FileIdentity>> identities_;  // as files_, once recorded
    bool created_ = false;
};

}  // namespace engine
