// Resources of a program file on Windows: written into the image by the
// system's resource updater, from the entries of a .res.
#include <fstream>
#include <system_error>

#include "platform/res_file.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

#include "platform/win32/windows_api.h"

namespace testing_support {

namespace fs = std::filesystem;

namespace {

bool IsImage(const std::wstring& path) {
    std::ifstream in(fs::path(path), std::ios::binary);
    char magic[2] = {};
    return in.read(magic, 2) && magic[0] == 'M' && magic[1] == 'Z';
}

const wchar_t* ResourceId(const platform::ResourceName& name) {
    return name.IsNumber() ? MAKEINTRESOURCEW(name.id) : name.name.c_str();
}

::testing::AssertionResult Failed(const char* what, const std::wstring& program) {
    return ::testing::AssertionFailure() << what << " " << platform::WideToUtf8(program) << ": error "
                                         << ::GetLastError();
}

}  // namespace

::testing::AssertionResult MachineTest::attachResources(const std::wstring& program, std::span<const std::byte> res) {
    const platform::ResFile parsed = platform::ParseResFile(res);
    if (!parsed.complete) return ::testing::AssertionFailure() << "the .res bytes are malformed";
    if (!IsImage(program)) {
        // Windows keeps resources only inside a program image: a file the
        // test wrote as a stand-in becomes a small real one (the test module).
        std::error_code ec;
        fs::copy_file(CARPENTIX_TEST_MODULE, fs::path(program), fs::copy_options::overwrite_existing, ec);
        if (ec) {
            return ::testing::AssertionFailure() << platform::WideToUtf8(program)
                                                 << " is no program image and none can take its place: "
                                                 << ec.message();
        }
    }
    const HANDLE update = ::BeginUpdateResourceW(program.c_str(), TRUE);
    if (update == nullptr) return Failed("cannot open the resources of", program);
    for (const auto& entry : parsed.entries) {
        if (!::UpdateResourceW(update, ResourceId(entry.type), ResourceId(entry.name), entry.language,
                               const_cast<std::byte*>(entry.data.data()), static_cast<DWORD>(entry.data.size()))) {
            const auto failure = Failed("cannot add a resource to", program);
            ::EndUpdateResourceW(update, TRUE);
            return failure;
        }
    }
    if (!::EndUpdateResourceW(update, FALSE)) return Failed("cannot write the resources of", program);
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult MachineTest::stripResources(const std::wstring& program) {
    // A file that is no image carries no resources.
    if (!IsImage(program)) return ::testing::AssertionSuccess();
    const HANDLE update = ::BeginUpdateResourceW(program.c_str(), TRUE);
    if (update == nullptr) return Failed("cannot open the resources of", program);
    if (!::EndUpdateResourceW(update, FALSE)) return Failed("cannot write the resources of", program);
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
