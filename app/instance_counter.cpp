#include "app/instance_counter.h"

#include <string>

#include "app/everyone_access.h"
#include "app/version_info.h"
#include "platform/sync.h"

namespace app {

namespace {

constexpr platform::LONG kMaximumCount = 0x7FFFFFFF;

std::wstring CounterName() {
    return L"Global\\" + ApplicationIdentity() + L".{a3526b56-ca7c-4e16-8a26-da7758a378fd}";
}

}  // namespace

InstanceCounter::InstanceCounter() {
    const EveryoneAccess access(platform::SEMAPHORE_ALL_ACCESS);
    semaphore_.reset(platform::CreateSemaphoreW(access.attributes(), 0, kMaximumCount, CounterName().c_str()));
    if (semaphore_ && platform::ReleaseSemaphore(semaphore_.get(), 1, nullptr)) units_ = 1;
}

InstanceCounter::~InstanceCounter() {
    if (!semaphore_) return;
    // The count changes by all of this process's units or by none of them.
    for (unsigned taken = 0; taken < units_; ++taken) {
        if (platform::WaitForSingleObject(semaphore_.get(), 0) != platform::WAIT_OBJECT_0) {
            if (taken > 0) platform::ReleaseSemaphore(semaphore_.get(), static_cast<platform::LONG>(taken), nullptr);
            break;
        }
    }
    units_ = 0;
}

unsigned InstanceCounter::CountRunning() {
    if (!semaphore_) return 0;
    // The count is only visible through a release; the unit lent for the
    // look is taken back at once.
    platform::LONG before = 0;
    if (!platform::ReleaseSemaphore(semaphore_.get(), 1, &before)) return 0;
    platform::WaitForSingleObject(semaphore_.get(), 0);
    return before < 0 ? 0u : static_cast<unsigned>(before);
}

}  // namespace app
