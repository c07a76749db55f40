// The text shown for an error code: the system's wording, the installer's
// own texts for its own codes, and E_FAIL's text for everything unknown.

#include "app/error_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/texts.h"
#include "app/message_boxes.h"
#include "platform/resources.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

// This is a customer code with the own-text bit set; its low 16 bits name a string resource of the
// program, as the loop below reads with c.code & 0xFFFF.
constexpr platform::DWORD kOwnText = app::kCustomerCodeBit | app::kOwnTextCodeBit;
// This is the code whose text, "Unspecified error", every unknown or unreadable code in the cases
// below falls back to.
constexpr platform::DWORD kUnspecified = 0x80004005u;

class ErrorTextTest : public testing_support::MachineTest {};

TEST_F(ErrorTextTest, TextOfEachKindOfCode) {
    SKIP_UNDER_WINE("the system's message texts have Wine's own wording");
    struct Case {
        const char* what;
        platform::DWORD code;
        std::wstring expected;
    };
    const std::wstring unspecified = L"Unspecified error";
    const std::vector<Case> cases{
        {"busy", 170, L"The requested resource is in use."},
        {"file not found", 2, L"The system cannot find the file specified."},
        {"access denied", 5, L"Access is denied."},
        {"an HRESULT", kUnspecified, unspecified},
        {"catastrophic failure", 0x8000FFFFu, L"Catastrophic failure"},
        {"own text 126 of the English block", kOwnText | 2126,
         L"You should have Administrator Rights in order to proceed to Installation."},
        {"own text of the French block", kOwnText | 1126, L""},  // filled below
        {"customer bit alone", app::kCustomerCodeBit | 2126, unspecified},
        {"own code with id 0", kOwnText, unspecified},
        {"own code of a missing string", kOwnText | 9999, unspecified},
        {"unknown system code", 0x00012345, unspecified},
        {"unknown HRESULT", 0x80991234u, unspecified},
    };
    // Each case is copied so that the French block's expected text can be filled in from the
    // resource itself; the loaded text must not be empty, so that case cannot pass trivially.
    for (Case c : cases) {
        SCOPED_TRACE(c.what);
        if (c.expected.empty()) c.expected = platform::LoadStringText(nullptr, c.code & 0xFFFF);
        ASSERT_FALSE(c.expected.empty());
        EXPECT_EQ(app::ErrorText(c.code), c.expected);
    }
}

TEST_F(ErrorTextTest, NoTextEndsWithALineBreak) {
    // The codes cover success, system errors, an HRESULT, an own text and an unknown code;
    // trailing line breaks, which the system's message texts can carry, must have been stripped.
    for (const platform::DWORD code : {0u, 2u, 5u, 170u, 0x80004005u, kOwnText | 2127u, 0x00012345u}) {
        const std::wstring text = app::ErrorText(code);
        ASSERT_FALSE(text.empty()) << code;
        EXPECT_NE(text.back(), L'\n') << code;
        EXPECT_NE(text.back(), L'\r') << code;
    }
}

// Records every box instead of showing it and answers Ok, so the test can check the request that
// was made.
class RecordingBoxes : public app::MessageBoxes {
public:
    app::MessageResult ShowMessageBox(const app::MessageBoxRequest& request) override {
        requests.push_back(request);
        return app::MessageResult::Ok;
    }

    std::vector<app::MessageBoxRequest> requests;
};

TEST_F(ErrorTextTest, StartupErrorIsAWarningWithTheApplicationTitle) {
    SKIP_UNDER_WINE("the system's message texts have Wine's own wording");
    RecordingBoxes boxes;
    app::SetCurrentApplicationTitle(L"Installer \u2013 Carpentix 7.10p");
    // 170 is the busy code of the first test, so the text is the system's wording for it and the
    // caption is the title set just before.
    app::ShowStartupError(170, boxes);
    ASSERT_EQ(boxes.requests.size(), 1u);
    const app::MessageBoxRequest& box = boxes.requests[0];
    EXPECT_EQ(box.text, L"The requested resource is in use.");
    EXPECT_EQ(box.caption, std::optional<std::wstring>(L"Installer \u2013 Carpentix 7.10p"));
    EXPECT_EQ(box.icon, app::MessageIcon::Warning);
    EXPECT_EQ(box.buttons, app::MessageButtons::Ok);
    EXPECT_EQ(box.owner, app::MessageOwner::ActiveWindow);
}

}  // namespace
