// The host permissions of files the layer makes: data files are not
// executable; a file named as a program (.exe, .dll) is, however it got its
// name, so that an extracted program starts.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <string>

#include "platform/error.h"
#include "platform/file.h"
#include "platform/posix/hostpath.h"
#include "platform/process.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace {

using namespace platform;

mode_t ModeOf(const std::filesystem::path& file) {
    struct stat st {};
    return ::lstat(file.c_str(), &st) == 0 ? st.st_mode : 0;
}

bool Write(const std::wstring& path, const std::string& bytes, DWORD disposition = CREATE_NEW) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, disposition, FILE_ATTRIBUTE_NORMAL);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written);
    CloseHandle(h);
    return ok && written == bytes.size();
}

class HostPermissionsTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Apps"));
        ASSERT_TRUE(Write(L"C:\\Apps\\data.bin", "data"));
    }

    mode_t mode(const std::wstring& path) const { return ModeOf(host(path)); }
};

// Each way the layer makes a file, and the name it gets.
struct Making {
    const char* name;
    std::function<std::wstring()> make;  // the Windows path of the file made
    bool program;
};

// Shown by name in test messages.
inline std::ostream& operator<<(std::ostream& out, const Making& value) { return out << value.name; }

const Making kMakings[] = {
    {"CreatedData", [] { return Write(L"C:\\Apps\\notes.txt", "n") ? L"C:\\Apps\\notes.txt" : L""; }, false},
    {"CreatedWithoutExtension", [] { return Write(L"C:\\Apps\\README", "r") ? L"C:\\Apps\\README" : L""; }, false},
    {"TempName",
     [] {
         std::array<wchar_t, MAX_PATH> name{};
         return GetTempFileNameW(L"C:\\Apps", L"qu", 0, name.data()) != 0 ? std::wstring(name.data()) : L"";
     },
     false},
    {"CopiedData",
     [] { return CopyFileW(L"C:\\Apps\\data.bin", L"C:\\Apps\\copy.dat", true) ? L"C:\\Apps\\copy.dat" : L""; },
     false},
    {"CreatedProgram", [] { return Write(L"C:\\Apps\\Tool.exe", "t") ? L"C:\\Apps\\Tool.exe" : L""; }, true},
    {"CreatedLibrary", [] { return Write(L"C:\\Apps\\HELPER.DLL", "h") ? L"C:\\Apps\\HELPER.DLL" : L""; }, true},
    {"CopiedToProgramName",
     [] { return CopyFileW(L"C:\\Apps\\data.bin", L"C:\\Apps\\Copy.Exe", true) ? L"C:\\Apps\\Copy.Exe" : L""; },
     true},
    {"CopiedOntoProgramWithoutExecuteBit",
     [] {
         // Made past the layer, as the host makes files: not executable.
         std::ofstream(platform::posix::ToHostPath(L"C:\\Apps\\Over.exe").path) << "o";
         return CopyFileW(L"C:\\Apps\\data.bin", L"C:\\Apps\\Over.exe", false) ? L"C:\\Apps\\Over.exe" : L"";
     },
     true},
    {"MovedToProgramName",
     [] { return MoveFileW(L"C:\\Apps\\data.bin", L"C:\\Apps\\Moved.exe") ? L"C:\\Apps\\Moved.exe" : L""; }, true},
};

class MakingTest : public HostPermissionsTest, public ::testing::WithParamInterface<Making> {};

TEST_P(MakingTest, OnlyProgramsMayRun) {
    const std::wstring path = GetParam().make();
    ASSERT_FALSE(path.empty()) << "error " << GetLastError();
    const mode_t bits = mode(path);
    if (GetParam().program) {
        EXPECT_NE(bits & S_IXUSR, 0u) << std::oct << bits;
    } else {
        EXPECT_EQ(bits & (S_IXUSR | S_IXGRP | S_IXOTH), 0u) << std::oct << bits;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, MakingTest, ::testing::ValuesIn(kMakings),
                         [](const auto& test) { return std::string(test.param.name); });

// A program written through the layer, as extraction writes one, starts;
// so does one that arrives under a temporary name and is then moved.
TEST_F(HostPermissionsTest, ExtractedProgramStarts) {
    std::ifstream in(CARPENTIX_TEST_CHILD, std::ios::binary);
    const std::string program{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(program.empty());
    ASSERT_TRUE(Write(L"C:\\Apps\\Child.exe", program));
    ASSERT_TRUE(Write(L"C:\\Apps\\qu12.tmp", program));
    ASSERT_TRUE(MoveFileW(L"C:\\Apps\\qu12.tmp", L"C:\\Apps\\Moved.exe"));

    for (const wchar_t* line : {L"\"C:\\Apps\\Child.exe\" exit 7", L"\"C:\\Apps\\Moved.exe\" exit 7"}) {
        STARTUPINFOW startup;
        PROCESS_INFORMATION info;
        ASSERT_TRUE(CreateProcessW(nullptr, line, 0, nullptr, &startup, &info)) << "error " << GetLastError();
        UniqueHandle process(info.hProcess);
        UniqueHandle thread(info.hThread);
        ASSERT_EQ(WaitForSingleObject(process.get(), 30000), WAIT_OBJECT_0);
        DWORD code = 0;
        ASSERT_TRUE(GetExitCodeProcess(process.get(), &code));
        EXPECT_EQ(code, 7u) << WideToUtf8(line);
    }
}

}  // namespace
