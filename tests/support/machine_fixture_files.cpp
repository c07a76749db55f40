// The fixture's file helpers, the same over every machine: each realisation
// says only where a Windows path lies on the host (host()).

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tests/support/machine_fixture.h"

namespace testing_support {

namespace fs = std::filesystem;

void MachineTest::writeFile(const std::wstring& windowsPath, const std::string& bytes) const {
    const fs::path path = host(windowsPath);
    // A folder that cannot be made leaves the file unwritten, which the
    // test then finds.
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string MachineTest::readFile(const std::wstring& windowsPath) const {
    std::ifstream in(host(windowsPath), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path BuildDirectory() {
    const char* dir = std::getenv("CARPENTIX_BUILD_DIR");
    return dir != nullptr ? fs::path(dir) : fs::current_path();
}

}  // namespace testing_support
