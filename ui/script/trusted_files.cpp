/*
 * Reads a script file and creates a transcript file only after the app's ownership checks on the
 * file, or on its folder, pass. Both functions first resolve the path to its full form and use
 * that form in every message. A read problem becomes the UnusableScript result that ReadScript
 * would give. A failed check, or a transcript that cannot be created, throws RefusedFile instead.
 */
#include "ui/script/trusted_files.h"

#include <memory>
#include <utility>

#include "app/trusted_file.h"
#include "platform/error.h"
#include "platform/file.h"
#include "platform/path.h"
#include "platform/text.h"
#include "ui/script/file_output.h"

namespace ui::script {

namespace {

// Who may own and change what the run takes from the environment.
constexpr const char* kTrustees = "SYSTEM, Administrators or TrustedInstaller";

}  // namespace

Script ReadTrustedScript(const std::wstring& path) {
    const std::wstring full = platform::GetFullPath(path);
    const std::string shown = platform::WideToUtf8(full);
    // Attributes are checked before opening: attributes that cannot be read give Unreadable, and a
    // directory gives NoFile.
    const platform::DWORD attributes = platform::GetFileAttributesW(full.c_str());
    if (attributes == platform::INVALID_FILE_ATTRIBUTES) return UnusableScript(UnusableFile::Unreadable, shown);
    if ((attributes & platform::FILE_ATTRIBUTE_DIRECTORY) != 0) return UnusableScript(UnusableFile::NoFile, shown);
    // Held without write or delete sharing from before the check to the end
    // of the read: the bytes read are those checked.
    const platform::UniqueHandle file(platform::CreateFileW(full.c_str(), platform::GENERIC_READ,
                                                            platform::FILE_SHARE_READ, platform::OPEN_EXISTING,
                                                            platform::FILE_ATTRIBUTE_NORMAL));
    if (!file) return UnusableScript(UnusableFile::Unreadable, shown);
    if (!app::IsTrustedFile(full)) {
        throw RefusedFile("the script " + shown + " is not protected from other users: a script is performed only " +
                          "when " + kTrustees + " own it and alone can change it, its folder and the folders above");
    }
    // The buffer is one byte longer than the limit. A file of exactly kLongestScript bytes then
    // fits, and a longer file is detected without reading the rest. With a limit of 1000, a
    // 1000-byte file stops when a read returns 0, and a 5000-byte file stops at 1001 bytes and is
    // reported as TooLong.
    std::string text(kLongestScript + 1, '\0');
    std::size_t filled = 0;
    // ReadFile may return fewer bytes than asked, so reading repeats until the buffer is full or a
    // read returns 0 at end of file.
    while (filled < text.size()) {
        platform::DWORD read = 0;
        if (!platform::ReadFile(file.get(), text.data() + filled, static_cast<platform::DWORD>(text.size() - filled),
                                &read)) {
            return UnusableScript(UnusableFile::Unreadable, shown);
        }
        if (read == 0) break;
        filled += read;
    }
    if (filled > kLongestScript) return UnusableScript(UnusableFile::TooLong, shown);
    text.resize(filled);
    return ParseScript(text);
}

Transcript CreateTrustedTranscript(const std::wstring& path) {
    const std::wstring full = platform::GetFullPath(path);
    const std::string shown = platform::WideToUtf8(full);
    // The folder is the full path with its last name removed. A path with no names is refused
    // before any folder check.
    platform::PathElements folder = platform::SplitPath(full);
    if (folder.names.empty()) throw RefusedFile("the transcript " + shown + " names no file");
    folder.names.pop_back();
    if (!app::IsTrustedFolder(platform::JoinElements(folder))) {
        throw RefusedFile("the transcript " + shown + " would be in a folder other users can change: a transcript " +
                          "is written only where " + kTrustees + " own and alone can change its folder and the " +
                          "folders above");
    }
    // CREATE_NEW fails when the name already exists, so an existing file or link there is never
    // opened. Read sharing lets others read the transcript while it is written.
    platform::UniqueHandle file(platform::CreateFileW(full.c_str(), platform::GENERIC_WRITE, platform::FILE_SHARE_READ,
                                                      platform::CREATE_NEW, platform::FILE_ATTRIBUTE_NORMAL));
    if (!file) {
        const platform::DWORD error = platform::GetLastError();
        // Both "exists" error codes are reported the same way. Any other failure gives its numeric
        // error code.
        if (error == platform::ERROR_FILE_EXISTS || error == platform::ERROR_ALREADY_EXISTS) {
            throw RefusedFile("the transcript " + shown + " exists already: a transcript is written only to a new file");
        }
        throw RefusedFile("cannot create the transcript " + shown + " (error " + std::to_string(error) + ")");
    }
    // FileOutput takes over the handle, and the Transcript owns the FileOutput.
    return Transcript(std::make_unique<FileOutput>(std::move(file)));
}

}  // namespace ui::script
