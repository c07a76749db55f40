// The machine-wide instance lock and instance counter, seen from two real
// processes.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "app/instance_counter.h"
#include "app/instance_lock.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/second_process.h"

namespace {

using testing_support::SecondProcess;

class InstanceLockTest : public testing_support::MachineTest {};

TEST_F(InstanceLockTest, OnlyOneProcessHoldsItUntilReleased) {
    SecondProcess other([](SecondProcess::Channel& channel) {
        app::InstanceLock lock;
        if (!lock.TryTake()) return 1;
        channel.Signal();
        if (!channel.Await()) return 2;
        lock.Release();
        if (lock.owned()) return 3;
        channel.Signal();
        channel.Await();
        return 0;
    });
    ASSERT_TRUE(other.started());
    ASSERT_TRUE(other.WaitForSignal());

    app::InstanceLock mine;
    EXPECT_FALSE(mine.TryTake());
    EXPECT_FALSE(mine.owned());

    other.Go();
    ASSERT_TRUE(other.WaitForSignal());
    EXPECT_TRUE(mine.TryTake());
    EXPECT_TRUE(mine.owned());
    EXPECT_EQ(other.Join(), 0);
}

TEST_F(InstanceLockTest, ReleaseFreesItForTheOthersEvenAfterTakingTwice) {
    SecondProcess other([](SecondProcess::Channel& channel) {
        if (!channel.Await()) return 2;
        app::InstanceLock lock;
        return lock.TryTake() ? 0 : 1;
    });
    app::InstanceLock mine;
    ASSERT_TRUE(mine.TryTake());
    ASSERT_TRUE(mine.TryTake());
    mine.Release();
    EXPECT_FALSE(mine.owned());

    other.Go();
    EXPECT_EQ(other.Join(), 0);
    EXPECT_TRUE(mine.TryTake());
}

TEST_F(InstanceLockTest, LockOfAProcessThatDiedHoldingItIsTaken) {
    SecondProcess crashing([](SecondProcess::Channel& channel) {
        app::InstanceLock lock;
        if (!lock.TryTake()) return 1;
        channel.Signal();
        channel.Await();
        // Ends while holding it: no release, no destructor.
        std::_Exit(0);
    });
    ASSERT_TRUE(crashing.WaitForSignal());
    // Opened while the other process holds it, so the lock outlives it.
    app::InstanceLock mine;
    EXPECT_FALSE(mine.TryTake());
    ASSERT_EQ(crashing.Join(), 0);

    EXPECT_TRUE(mine.TryTake());
    EXPECT_TRUE(mine.owned());
}

TEST_F(InstanceLockTest, DestroyingTheOwnerFreesIt) {
    SecondProcess other([](SecondProcess::Channel& channel) {
        if (!channel.Await()) return 2;
        app::InstanceLock lock;
        return lock.TryTake() ? 0 : 1;
    });
    auto first = std::make_unique<app::InstanceLock>();
    ASSERT_TRUE(first->TryTake());
    // Kept open here so the object outlives its owner.
    app::InstanceLock keeper;
    first.reset();

    other.Go();
    EXPECT_EQ(other.Join(), 0);
}

class InstanceCounterTest : public testing_support::MachineTest {};

TEST_F(InstanceCounterTest, CountsTheRegisteredProcesses) {
    SecondProcess product([](SecondProcess::Channel& channel) {
        app::InstanceCounter counter;
        if (counter.unitsAdded() != 1) return 1;
        channel.Signal();
        channel.Await();
        return 0;  // the counter takes its unit back as the product ends
    });
    ASSERT_TRUE(product.WaitForSignal());

    {
        app::InstanceCounter mine;
        EXPECT_EQ(mine.unitsAdded(), 1u);
        EXPECT_EQ(mine.CountRunning(), 2u);
        // Looking does not change the count.
        EXPECT_EQ(mine.CountRunning(), 2u);
    }
    product.Go();
}

TEST_F(InstanceCounterTest, AProcessThatEndsTakesItsUnitBack) {
    SecondProcess product([](SecondProcess::Channel& channel) {
        {
            app::InstanceCounter counter;
            channel.Signal();
            channel.Await();
        }
        channel.Signal();
        channel.Await();
        return 0;
    });
    ASSERT_TRUE(product.WaitForSignal());
    app::InstanceCounter mine;
    EXPECT_EQ(mine.CountRunning(), 2u);

    product.Go();
    ASSERT_TRUE(product.WaitForSignal());
    EXPECT_EQ(mine.CountRunning(), 1u);
    EXPECT_EQ(product.Join(), 0);
}

TEST_F(InstanceCounterTest, TwoRegistrationsInOneProcessCountTwice) {
    auto first = std::make_unique<app::InstanceCounter>();
    app::InstanceCounter second;
    EXPECT_EQ(second.CountRunning(), 2u);
    first.reset();
    EXPECT_EQ(second.CountRunning(), 1u);
}

}  // namespace
