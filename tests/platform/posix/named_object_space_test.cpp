// The machine has one session, whose name space is the machine-wide one (as
// for the processes of session 0 on Windows): "Global\", "Local\" and a
// name without prefix reach the same object there.

#include <gtest/gtest.h>

#include "platform/error.h"
#include "platform/sync.h"
#include "platform/text.h"
#include "tests/support/machine_fixture.h"

namespace {

using platform::UniqueHandle;

class NamedObjectSpaceTest : public testing_support::MachineTest {};

TEST_F(NamedObjectSpaceTest, EveryPrefixReachesTheOneNameSpaceOfTheMachine) {
    UniqueHandle first(platform::CreateMutexW(nullptr, false, L"Global\\Quillon.Lock"));
    ASSERT_TRUE(first.valid());
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_SUCCESS);
    for (const wchar_t* name : {L"Global\\Quillon.Lock", L"Local\\Quillon.Lock", L"Quillon.Lock"}) {
        UniqueHandle again(platform::CreateMutexW(nullptr, false, name));
        ASSERT_TRUE(again.valid()) << platform::WideToUtf8(name);
        EXPECT_EQ(platform::GetLastError(), platform::ERROR_ALREADY_EXISTS) << platform::WideToUtf8(name);
    }
}

}  // namespace
