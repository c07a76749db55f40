// What snapshots leave out on Windows: the system's own folder and its
// configuration and hardware keys, which the system (and Wine's services)
// change while the tests run, and the users' hives, the current one of
// which is seen as HKEY_CURRENT_USER. The tests' own folder lies in the
// temporary folder on drive C: here; on our machine it lies outside it.
#include <cstdlib>

#include "tests/support/machine_snapshot.h"
#include "tests/support/test_folder.h"

namespace testing_support {

std::vector<std::wstring> SystemOwnPlaces() {
    std::vector<std::wstring> places{L"C:\\windows", L"HKEY_LOCAL_MACHINE\\System", L"HKEY_LOCAL_MACHINE\\Hardware",
                                     L"HKEY_USERS"};
    if (const char* folder = std::getenv(TestFolder::Variable(kMachineTestFolderPrefix).c_str()); folder != nullptr) {
        std::wstring path(folder, folder + std::char_traits<char>::length(folder));
        for (auto& c : path) {
            if (c == L'/') c = L'\\';
        }
        if (!path.empty()) places.push_back(path);
    }
    return places;
}

}  // namespace testing_support
