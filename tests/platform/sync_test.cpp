// Named mutexes and semaphores of the machine's name space, within one
// process and between real processes.

#include <gtest/gtest.h>

#include <thread>

#include "platform/error.h"
#include "platform/security.h"
#include "platform/sync.h"
#include "tests/support/child/launch.h"
#include "tests/support/machine_fixture.h"
#include "tests/support/wine.h"

namespace {

using platform::UniqueHandle;
using testing_support::StartChild;

class SyncTest : public testing_support::MachineTest {
protected:
    // Starts the child and waits until it has written its ready file.
    UniqueHandle StartReady(std::vector<std::wstring> arguments, const std::wstring& ready) {
        // EXPECT is used rather than ASSERT because gtest's ASSERT macros only work in functions
        // returning void; a child that never gets ready is still returned, and the caller's later
        // checks fail.
        UniqueHandle child = StartChild(arguments);
        EXPECT_TRUE(child.valid());
        EXPECT_TRUE(testing_support::WaitForFile(host(ready), child.get())) << "the child never got ready";
        return child;
    }
};

// Names are compared with their case, as the system documents ("Name
// comparison is case sensitive", CreateMutexW). A name without prefix is in
// the session's name space, the same as "Local\".
TEST_F(SyncTest, NamesKeepTheirCaseAndLocalIsTheDefaultNameSpace) {
    // The first creation reports ERROR_SUCCESS, and a second one with the same name opens the same
    // object and reports ERROR_ALREADY_EXISTS.
    UniqueHandle first(platform::CreateMutexW(nullptr, false, L"Global\\Quillon.Lock"));
    ASSERT_TRUE(first.valid());
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_SUCCESS);
    UniqueHandle again(platform::CreateMutexW(nullptr, false, L"Global\\Quillon.Lock"));
    ASSERT_TRUE(again.valid());
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_ALREADY_EXISTS);
    // The same name in lowercase reports ERROR_SUCCESS, so it is a new object.
    UniqueHandle otherCase(platform::CreateMutexW(nullptr, false, L"Global\\quillon.lock"));
    ASSERT_TRUE(otherCase.valid());
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_SUCCESS);
    // The new object is a mutex of its own.
    std::thread([&] { EXPECT_EQ(platform::WaitForSingleObject(otherCase.get(), 0), platform::WAIT_OBJECT_0); }).join();
    // The thread ended still owning the lowercase mutex; if that mutex were the same object as
    // first, this wait would report WAIT_ABANDONED instead.
    EXPECT_EQ(platform::WaitForSingleObject(first.get(), 0), platform::WAIT_OBJECT_0);
    EXPECT_TRUE(platform::ReleaseMutex(first.get()));

    UniqueHandle local(platform::CreateMutexW(nullptr, false, L"Local\\Quillon.Session"));
    ASSERT_TRUE(local.valid());
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_SUCCESS);
    // The unprefixed name finds the object made under "Local\", showing that the two name forms
    // are the same.
    UniqueHandle unprefixed(platform::CreateMutexW(nullptr, false, L"Quillon.Session"));
    ASSERT_TRUE(unprefixed.valid());
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_ALREADY_EXISTS);
}

TEST_F(SyncTest, NamesThatCannotBeObjects) {
    UniqueHandle mutex(platform::CreateMutexW(nullptr, false, L"Global\\Shared"));
    ASSERT_TRUE(mutex.valid());
    // One name space for every kind of object.
    EXPECT_EQ(platform::CreateSemaphoreW(nullptr, 0, 1, L"Global\\Shared"), nullptr);
    // The name is taken by a mutex, so asking for a semaphore under it fails with
    // ERROR_INVALID_HANDLE instead of opening anything.
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
    // An unknown prefix fails with ERROR_PATH_NOT_FOUND.
    EXPECT_EQ(platform::CreateMutexW(nullptr, false, L"NoSuchSpace\\Name"), nullptr);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_PATH_NOT_FOUND);
    SKIP_UNDER_WINE("CreateMutexW accepts a name longer than MAX_PATH characters");
    // 300 characters exceed MAX_PATH (260).
    EXPECT_EQ(platform::CreateMutexW(nullptr, false, std::wstring(300, L'x').c_str()), nullptr);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_FILENAME_EXCED_RANGE);
}

TEST_F(SyncTest, UnnamedMutexesAreSeparateObjects) {
    // This thread owns a from the start, while b has no owner, so the other thread can take only
    // b.
    UniqueHandle a(platform::CreateMutexW(nullptr, true, nullptr));
    UniqueHandle b(platform::CreateMutexW(nullptr, false, nullptr));
    ASSERT_TRUE(a.valid() && b.valid());
    std::thread([&] {
        EXPECT_EQ(platform::WaitForSingleObject(a.get(), 0), platform::WAIT_TIMEOUT);
        EXPECT_EQ(platform::WaitForSingleObject(b.get(), 0), platform::WAIT_OBJECT_0);
        // Releasing b before the thread ends keeps it from being left abandoned.
        EXPECT_TRUE(platform::ReleaseMutex(b.get()));
    }).join();
}

TEST_F(SyncTest, OwnerTakesItsMutexAgainThroughAnyHandle) {
    // The first handle starts owned (level 1); the wait through the second handle raises the level
    // to 2.
    UniqueHandle first(platform::CreateMutexW(nullptr, true, L"Recursive"));
    UniqueHandle second(platform::CreateMutexW(nullptr, true, L"Recursive"));  // initialOwner ignored
    ASSERT_TRUE(first.valid() && second.valid());
    EXPECT_EQ(platform::WaitForSingleObject(second.get(), 0), platform::WAIT_OBJECT_0);
    // Two levels of ownership: two releases, then the thread owns nothing.
    EXPECT_TRUE(platform::ReleaseMutex(first.get()));
    EXPECT_TRUE(platform::ReleaseMutex(second.get()));
    // A third release fails with ERROR_NOT_OWNER, showing that no ownership level was left.
    EXPECT_FALSE(platform::ReleaseMutex(first.get()));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_NOT_OWNER);
}

TEST_F(SyncTest, AnotherThreadNeitherTakesNorReleasesAnOwnedMutex) {
    UniqueHandle mutex(platform::CreateMutexW(nullptr, true, L"Owned"));
    ASSERT_TRUE(mutex.valid());
    std::thread([&] {
        // The short 20 ms timeout shows that the other thread is blocked without holding up the
        // test.
        EXPECT_EQ(platform::WaitForSingleObject(mutex.get(), 20), platform::WAIT_TIMEOUT);
        EXPECT_FALSE(platform::ReleaseMutex(mutex.get()));
        EXPECT_EQ(platform::GetLastError(), platform::ERROR_NOT_OWNER);
    }).join();
    // Once the owner releases it, another thread can take the mutex.
    ASSERT_TRUE(platform::ReleaseMutex(mutex.get()));
    std::thread([&] {
        EXPECT_EQ(platform::WaitForSingleObject(mutex.get(), 0), platform::WAIT_OBJECT_0);
        EXPECT_TRUE(platform::ReleaseMutex(mutex.get()));
    }).join();
}

TEST_F(SyncTest, MutexExcludesAnotherProcessUntilItReleases) {
    UniqueHandle mutex(platform::CreateMutexW(nullptr, false, L"Global\\Exclusive"));
    ASSERT_TRUE(mutex.valid());
    // The child takes the mutex before writing its ready file, which is why the zero-timeout wait
    // times out.
    UniqueHandle child = StartReady({L"hold-mutex", L"Global\\Exclusive", L"300", L"C:\\ready"}, L"C:\\ready");
    EXPECT_EQ(platform::WaitForSingleObject(mutex.get(), 0), platform::WAIT_TIMEOUT);
    // The 10-second wait leaves room for the child to hold the mutex and then let it go, after
    // which this thread owns it.
    EXPECT_EQ(platform::WaitForSingleObject(mutex.get(), 10000), platform::WAIT_OBJECT_0);
    EXPECT_EQ(testing_support::ExitCodeAfterEnd(child.get()), 0u);
    EXPECT_TRUE(platform::ReleaseMutex(mutex.get()));
}

TEST_F(SyncTest, MutexOfAProcessThatCrashedIsAbandonedToTheNextWaiter) {
    UniqueHandle mutex(platform::CreateMutexW(nullptr, false, L"Global\\Crash"));
    ASSERT_TRUE(mutex.valid());
    UniqueHandle child = StartReady({L"crash-holding-mutex", L"Global\\Crash", L"C:\\ready"}, L"C:\\ready");
    EXPECT_NE(testing_support::ExitCodeAfterEnd(child.get()), platform::STILL_ACTIVE);
    // WAIT_ABANDONED still hands ownership to the waiter, which is why the release below succeeds.
    EXPECT_EQ(platform::WaitForSingleObject(mutex.get(), 0), platform::WAIT_ABANDONED);
    // The waiter owns it now, and once released it is an ordinary mutex.
    EXPECT_TRUE(platform::ReleaseMutex(mutex.get()));
    EXPECT_EQ(platform::WaitForSingleObject(mutex.get(), 0), platform::WAIT_OBJECT_0);
    EXPECT_TRUE(platform::ReleaseMutex(mutex.get()));
}

TEST_F(SyncTest, ChildWaitingOnAnAbandonedMutexIsToldSo) {
    UniqueHandle mutex(platform::CreateMutexW(nullptr, false, L"Global\\Handover"));
    ASSERT_TRUE(mutex.valid());
    // This process keeps its own handle, so the abandoned object outlives the crashed child;
    // waiting for that child to end first makes sure the next child meets an abandoned mutex.
    UniqueHandle crashed = StartReady({L"crash-holding-mutex", L"Global\\Handover", L"C:\\one"}, L"C:\\one");
    testing_support::ExitCodeAfterEnd(crashed.get());
    UniqueHandle next = StartReady({L"hold-mutex", L"Global\\Handover", L"0", L"C:\\two"}, L"C:\\two");
    EXPECT_EQ(testing_support::ExitCodeAfterEnd(next.get()), 2u);  // 2: WAIT_ABANDONED seen
}

TEST_F(SyncTest, MutexWhoseHoldersAllEndedStartsAfresh) {
    // This process opens no handle beforehand, so once the child ends no handle to the name
    // remains anywhere.
    UniqueHandle child = StartReady({L"crash-holding-mutex", L"Global\\Gone", L"C:\\ready"}, L"C:\\ready");
    testing_support::ExitCodeAfterEnd(child.get());
    // No handle was left: the object died with its last holder.
    UniqueHandle mutex(platform::CreateMutexW(nullptr, false, L"Global\\Gone"));
    ASSERT_TRUE(mutex.valid());
    // ERROR_SUCCESS shows that a new object was made, and the wait gives WAIT_OBJECT_0, not
    // WAIT_ABANDONED.
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_SUCCESS);
    EXPECT_EQ(platform::WaitForSingleObject(mutex.get(), 0), platform::WAIT_OBJECT_0);
}

TEST_F(SyncTest, SemaphoreCountsAcrossProcesses) {
    UniqueHandle semaphore(platform::CreateSemaphoreW(nullptr, 0, 100, L"Global\\Counter"));
    ASSERT_TRUE(semaphore.valid());
    // Each child is waited for until ready before the next starts, so their units arrive in a
    // fixed order and their exit codes are 0 and 1.
    UniqueHandle first = StartReady({L"semaphore-add", L"Global\\Counter", L"0", L"C:\\one"}, L"C:\\one");
    UniqueHandle second = StartReady({L"semaphore-add", L"Global\\Counter", L"0", L"C:\\two"}, L"C:\\two");
    EXPECT_EQ(testing_support::ExitCodeAfterEnd(first.get()), 0u);  // each saw the count before its unit
    EXPECT_EQ(testing_support::ExitCodeAfterEnd(second.get()), 1u);
    platform::LONG previous = -1;
    ASSERT_TRUE(platform::ReleaseSemaphore(semaphore.get(), 1, &previous));
    // The two children's units put the count at 2, and this release raises it to 3.
    EXPECT_EQ(previous, 2);
    // Three zero-timeout waits take the three units, and a fourth finds none left.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(platform::WaitForSingleObject(semaphore.get(), 0), platform::WAIT_OBJECT_0);
    EXPECT_EQ(platform::WaitForSingleObject(semaphore.get(), 0), platform::WAIT_TIMEOUT);
}

TEST_F(SyncTest, SemaphoreWaitEndsWhenAnotherProcessAddsAUnit) {
    UniqueHandle semaphore(platform::CreateSemaphoreW(nullptr, 0, 100, L"Global\\Late"));
    ASSERT_TRUE(semaphore.valid());
    // No waiting for readiness here: the wait below itself blocks until the child adds its unit.
    UniqueHandle child = StartChild({L"semaphore-add", L"Global\\Late", L"0", L"C:\\ready"});
    EXPECT_EQ(platform::WaitForSingleObject(semaphore.get(), 10000), platform::WAIT_OBJECT_0);
    // Waiting for the child's end keeps it from outliving the test.
    testing_support::ExitCodeAfterEnd(child.get());
}

TEST_F(SyncTest, SemaphoreStartsAfreshWhenEveryHolderHasEnded) {
    // A holder that is killed leaves nothing behind either.
    UniqueHandle holder = StartReady({L"semaphore-add", L"Global\\Fresh", L"60000", L"C:\\ready"}, L"C:\\ready");
    {
        // The name already exists, so the initial count of 5 is ignored and the object is only
        // opened.
        UniqueHandle opened(platform::CreateSemaphoreW(nullptr, 5, 100, L"Global\\Fresh"));
        ASSERT_TRUE(opened.valid());
        EXPECT_EQ(platform::GetLastError(), platform::ERROR_ALREADY_EXISTS);
        platform::LONG previous = -1;
        ASSERT_TRUE(platform::ReleaseSemaphore(opened.get(), 1, &previous));
        EXPECT_EQ(previous, 1);  // the holder's count, not our initial one
    }
    ASSERT_TRUE(platform::TerminateProcess(holder.get(), 9));
    UniqueHandle fresh(platform::CreateSemaphoreW(nullptr, 5, 100, L"Global\\Fresh"));
    ASSERT_TRUE(fresh.valid());
    // ERROR_SUCCESS shows the old object is gone, and previous = 5 shows the new initial count
    // took effect.
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_SUCCESS);
    platform::LONG previous = -1;
    ASSERT_TRUE(platform::ReleaseSemaphore(fresh.get(), 1, &previous));
    EXPECT_EQ(previous, 5);
}

TEST_F(SyncTest, SemaphoreRefusesCountsOutsideItsRange) {
    UniqueHandle semaphore(platform::CreateSemaphoreW(nullptr, 1, 2, L"Limited"));
    ASSERT_TRUE(semaphore.valid());
    // A count of 1 plus 2 would exceed the maximum of 2, so the release is refused with
    // ERROR_TOO_MANY_POSTS.
    EXPECT_FALSE(platform::ReleaseSemaphore(semaphore.get(), 2, nullptr));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_TOO_MANY_POSTS);
    platform::LONG previous = -1;
    EXPECT_TRUE(platform::ReleaseSemaphore(semaphore.get(), 1, &previous));
    EXPECT_EQ(previous, 1);  // the refused release changed nothing

    struct Bad {
        platform::LONG initial, maximum;
    };
    // The cases are a maximum of 0, a negative initial count, and an initial count above the
    // maximum.
    for (const Bad bad : {Bad{0, 0}, Bad{-1, 5}, Bad{6, 5}}) {
        EXPECT_EQ(platform::CreateSemaphoreW(nullptr, bad.initial, bad.maximum, L"Bad"), nullptr);
        EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_PARAMETER);
    }
}

TEST_F(SyncTest, SemaphoreRefusesAReleaseOfNothing) {
    SKIP_UNDER_WINE("ReleaseSemaphore accepts a count of 0 and succeeds");
    UniqueHandle semaphore(platform::CreateSemaphoreW(nullptr, 1, 2, L"Limited"));
    ASSERT_TRUE(semaphore.valid());
    EXPECT_FALSE(platform::ReleaseSemaphore(semaphore.get(), 0, nullptr));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_PARAMETER);
    platform::LONG previous = -1;
    EXPECT_TRUE(platform::ReleaseSemaphore(semaphore.get(), 1, &previous));
    EXPECT_EQ(previous, 1);  // the refused release changed nothing
}

TEST_F(SyncTest, SecurityDescriptorIsKeptWithANewObject) {
    platform::PSID everyone = nullptr;
    // The SID is the world authority with one subauthority, SECURITY_WORLD_RID.
    ASSERT_TRUE(platform::AllocateAndInitializeSid(&platform::SECURITY_WORLD_SID_AUTHORITY, 1,
                                                   platform::SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone));
    // 64 bytes leave room for the 8-byte ACL header plus one 8-byte ACE header and mask holding a
    // 12-byte SID with one subauthority.
    alignas(8) platform::BYTE aclBuffer[64];
    auto* acl = reinterpret_cast<platform::PACL>(aclBuffer);
    ASSERT_TRUE(platform::InitializeAcl(acl, sizeof aclBuffer, platform::ACL_REVISION));
    ASSERT_TRUE(platform::AddAccessAllowedAce(acl, platform::ACL_REVISION, platform::MUTEX_ALL_ACCESS, everyone));
    alignas(8) platform::BYTE descriptor[platform::SECURITY_DESCRIPTOR_MIN_LENGTH];
    ASSERT_TRUE(platform::InitializeSecurityDescriptor(descriptor, platform::SECURITY_DESCRIPTOR_REVISION));
    // The DACL is marked present and not defaulted, so it is this list that the object receives.
    ASSERT_TRUE(platform::SetSecurityDescriptorDacl(descriptor, true, acl, false));
    platform::SECURITY_ATTRIBUTES attributes;
    attributes.lpSecurityDescriptor = descriptor;

    UniqueHandle mutex(platform::CreateMutexW(&attributes, false, L"Global\\Guarded"));
    ASSERT_TRUE(mutex.valid());
    platform::FreeSid(everyone);
    const auto stored = namedObjectSecurity(L"Global\\Guarded");
    ASSERT_TRUE(stored.has_value());
    // In SDDL, WD is Everyone, and the mask shown is what the test expects MUTEX_ALL_ACCESS to
    // print as.
    EXPECT_EQ(platform::DaclToSddl(const_cast<std::byte*>(stored->data())), L"D:(A;;0x1f0001;;;WD)");

    // An object that is only opened keeps the descriptor it was made with.
    UniqueHandle opened(platform::CreateMutexW(nullptr, false, L"Global\\Guarded"));
    // Opening without attributes must leave the stored descriptor unchanged.
    EXPECT_EQ(namedObjectSecurity(L"Global\\Guarded"), stored);
}

TEST_F(SyncTest, WaitOnSomethingThatIsNoObjectFails) {
    // A null handle is not an object, so the wait fails with ERROR_INVALID_HANDLE.
    EXPECT_EQ(platform::WaitForSingleObject(nullptr, 0), platform::WAIT_FAILED);
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
    // INVALID_HANDLE_VALUE is refused as a mutex handle with the same error.
    EXPECT_FALSE(platform::ReleaseMutex(platform::INVALID_HANDLE_VALUE));
    EXPECT_EQ(platform::GetLastError(), platform::ERROR_INVALID_HANDLE);
}

}  // namespace
