// Fault injection: rules match by operation, count and path prefix.

#include <cstdlib>
#include <vector>

#include "platform/error.h"
#include "platform/faults.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::faults::Operation;
using platform::faults::ShouldFail;

class FaultsTest : public testing_support::MachineTest {};

TEST_F(FaultsTest, NthMatchingCallFailsOnceWithItsError) {
    platform::faults::Add({Operation::FileWrite, 3, platform::ERROR_DISK_FULL, {}});
    EXPECT_FALSE(ShouldFail(Operation::FileWrite, L"C:\\a"));
    EXPECT_FALSE(ShouldFail(Operation::FileRead, L"C:\\a"));  // other operations do not count
    EXPECT_FALSE(ShouldFail(Operation::FileWrite, L"C:\\b"));
    platform::SetLastError(0);
    EXPECT_TRUE(ShouldFail(Operation::FileWrite, L"C:\\c"));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_DISK_FULL);
    EXPECT_FALSE(ShouldFail(Operation::FileWrite, L"C:\\d"));
}

TEST_F(FaultsTest, EveryCallBelowAPrefixFailsWhenNthIsZero) {
    platform::faults::Add({Operation::FolderCreate, 0, platform::ERROR_ACCESS_DENIED, L"C:\\Program Files"});
    EXPECT_TRUE(ShouldFail(Operation::FolderCreate, L"c:\\program files\\Quillon"));
    EXPECT_TRUE(ShouldFail(Operation::FolderCreate, L"C:\\Program Files\\Quillon\\Lang"));
    EXPECT_FALSE(ShouldFail(Operation::FolderCreate, L"C:\\ProgramData"));
}

// Each rule counts on its own: a call that a first rule fails still counts
// for a second one, whatever their order.
TEST_F(FaultsTest, EveryRuleCountsEveryMatchingCall) {
    platform::faults::Add({Operation::FileWrite, 1, platform::ERROR_DISK_FULL, {}});
    platform::faults::Add({Operation::FileWrite, 2, platform::ERROR_ACCESS_DENIED, {}});
    platform::faults::Add({Operation::FileWrite, 3, platform::ERROR_WRITE_FAULT, {}});
    std::vector<platform::DWORD> errors;
    for (int call = 0; call < 4; ++call) {
        platform::SetLastError(0);
        errors.push_back(ShouldFail(Operation::FileWrite, L"C:\\a") ? platform::GetLastError() : 0);
    }
    EXPECT_EQ(errors, (std::vector<platform::DWORD>{platform::ERROR_DISK_FULL, platform::ERROR_ACCESS_DENIED,
                                                    platform::ERROR_WRITE_FAULT, 0}));
}

TEST_F(FaultsTest, OperationNamesRoundTrip) {
    for (auto op : {Operation::FileCreate, Operation::RegistryRestore, Operation::ProcessStart}) {
        EXPECT_EQ(platform::faults::OperationFromName(platform::faults::OperationName(op)), op);
    }
    EXPECT_FALSE(platform::faults::OperationFromName("no-such-operation").has_value());
}

}  // namespace
