// What a test adds to the system where tests put things (the top folders of
// C:, the public and shared data folders, the Start menus and desktops, the
// Software keys of the registry), noted before the test so that it can be
// taken away after it; and the values of the keys whose values tests change,
// put back as they were.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

class SystemSnapshot {
public:
    static SystemSnapshot Take();
    // Removes the files, folders and keys that were not there when taken;
    // what cannot be removed (still open) is moved into asideFolder.
    void RemoveWhatCameSince(const std::filesystem::path& asideFolder) const;

private:
    struct Place {
        std::wstring folder;
        std::set<std::wstring> names;
    };
    struct KeyPlace {
        void* root = nullptr;  // an HKEY
        std::wstring path;
        unsigned long view = 0;  // a REGSAM: KEY_WOW64_64KEY or KEY_WOW64_32KEY
        std::set<std::wstring> names;
    };
    struct Value {
        std::wstring name;
        unsigned long type = 0;
        std::vector<unsigned char> data;
    };
    struct KeyValues {
        void* root = nullptr;  // an HKEY
        std::wstring path;
        unsigned long view = 0;
        std::vector<Value> values;
    };
    static KeyValues ValuesOf(void* root, const std::wstring& path, unsigned long view);
    static void PutBack(const KeyValues& saved);

    std::vector<Place> folders_;
    std::vector<KeyPlace> keys_;
    std::vector<KeyValues> values_;
};

}  // namespace testing_support
