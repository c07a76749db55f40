// The script and transcript of a run that may not trust its environment: a
// script is read only from where no standard user can have written it, a
// transcript made only new in a folder no standard user can change.

#include "ui/script/trusted_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/access_rights.h"
#include "app/protected_access.h"
#include "platform/file.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

using namespace platform;
using ui::script::RefusedFile;

constexpr const wchar_t* kTrusted = L"C:\\Program Files (x86)\\Quillon";

class TrustedFilesTest : public testing_support::MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        SKIP_UNDER_WINE("a file's owner and list are made from its Unix owner and permission bits");
        ASSERT_TRUE(CreateDirectoryW(kTrusted));
        // A folder of C:\ is its maker's to change, whatever it holds.
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Tools"));
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Program Files (x86)\\Shared"));
        ASSERT_TRUE(app::GrantUsersAccess(L"C:\\Program Files (x86)\\Shared", app::kSharedFolderAccess,
                                          app::kSharedFolderAceFlags));
        // The administrators' alone, but in a folder users may rename and
        // put back with files of their own.
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Custom"));
        ASSERT_TRUE(CreateDirectoryW(L"C:\\Custom\\Carpentix"));
        ASSERT_TRUE(app::ProtectForSystemAndAdministrators(L"C:\\Custom\\Carpentix",
                                                           OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE));
    }

    // The folders a standard user can change, or change the way to.
    static std::vector<std::wstring> UntrustedFolders() {
        return {L"C:\\Windows\\Temp", L"C:\\Tools", L"C:\\Program Files (x86)\\Shared", L"C:\\Custom\\Carpentix"};
    }
};

TEST_F(TrustedFilesTest, AScriptIsReadOnlyWhereNoStandardUserCanHaveWrittenIt) {
    const std::string text = "press next\nanswer yes\n";
    const std::wstring trusted = std::wstring(kTrusted) + L"\\script.txt";
    writeFile(trusted, text);
    const ui::script::Script script = ui::script::ReadTrustedScript(trusted);
    EXPECT_TRUE(script.problems.empty());
    EXPECT_EQ(script.actions.size(), 2u);

    for (const std::wstring& folder : UntrustedFolders()) {
        const std::wstring path = folder + L"\\script.txt";
        writeFile(path, text);
        try {
            ui::script::ReadTrustedScript(path);
            ADD_FAILURE() << "read " << WideToUtf8(path);
        } catch (const RefusedFile& refused) {
            EXPECT_EQ(std::string(refused.what()).rfind("the script " + WideToUtf8(path) + " is not protected", 0), 0u)
                << refused.what();
        }
    }
    // In a trusted folder, a file Users may write is not trusted either.
    const std::wstring granted = std::wstring(kTrusted) + L"\\granted.txt";
    writeFile(granted, text);
    ASSERT_TRUE(app::GrantUsersAccess(granted, app::kUserDataFileAccess, app::kUserDataFileAceFlags));
    EXPECT_THROW(ui::script::ReadTrustedScript(granted), RefusedFile);
}

// A script that cannot be used has the problem the host reader gives it.
TEST_F(TrustedFilesTest, AnUnusableScriptIsTheScriptOfItsProblem) {
    const std::wstring folder = kTrusted;
    writeFile(folder + L"\\long.txt", std::string(ui::script::kLongestScript + 1, '#'));
    struct Case {
        std::wstring path;
        std::string problem;
    };
    const std::vector<Case> cases{
        {folder + L"\\missing.txt", "cannot read the script " + WideToUtf8(folder) + "\\missing.txt"},
        {folder, "the script " + WideToUtf8(folder) + " is no file"},
        {folder + L"\\long.txt", "the script " + WideToUtf8(folder) + "\\long.txt is longer than 1048576 bytes"},
    };
    for (const Case& c : cases) {
        const ui::script::Script script = ui::script::ReadTrustedScript(c.path);
        EXPECT_TRUE(script.actions.empty());
        ASSERT_EQ(script.problems.size(), 1u) << c.problem;
        EXPECT_EQ(script.problems[0].message, c.problem);
    }
}

TEST_F(TrustedFilesTest, ATranscriptIsMadeNewOnlyInAFolderNoStandardUserCanChange) {
    const std::wstring path = std::wstring(kTrusted) + L"\\transcript.txt";
    {
        ui::script::Transcript transcript = ui::script::CreateTrustedTranscript(path);
        transcript.Line("frame");
        // Each line reaches the file as it is written.
        EXPECT_EQ(readFile(path), "frame\n");
        transcript.Text("text: ", L"two\r\nlines");
    }
    EXPECT_EQ(readFile(path), "frame\ntext: two\n  lines\n");

    // An existing name is never written through, whatever it is.
    try {
        ui::script::CreateTrustedTranscript(path);
        ADD_FAILURE() << "an existing transcript was opened again";
    } catch (const RefusedFile& refused) {
        EXPECT_NE(std::string(refused.what()).find("exists already"), std::string::npos) << refused.what();
    }
    EXPECT_EQ(readFile(path), "frame\ntext: two\n  lines\n");

    for (const std::wstring& folder : UntrustedFolders()) {
        const std::wstring untrusted = folder + L"\\transcript.txt";
        EXPECT_THROW(ui::script::CreateTrustedTranscript(untrusted), RefusedFile) << WideToUtf8(untrusted);
        EXPECT_EQ(GetFileAttributesW(untrusted.c_str()), INVALID_FILE_ATTRIBUTES) << WideToUtf8(untrusted);
    }
}

}  // namespace
