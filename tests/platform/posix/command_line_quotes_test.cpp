// The machine's command-line parser and a doubled quote inside quotes: the
// system documents no rule for it in CommandLineToArgvW (only the C
// runtime's parser documents one), so the machine's choice is checked here
// and not as part of the contract.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/process.h"

namespace {

TEST(MachineCommandLine, ADoubledQuoteInsideQuotesIsALiteralQuoteAndTheQuotesGoOn) {
    EXPECT_EQ(platform::SplitCommandLine(LR"(prog "a""b" c)"), (std::vector<std::wstring>{L"prog", L"a\"b", L"c"}));
}

}  // namespace
