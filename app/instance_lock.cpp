#include "app/instance_lock.h"

#include <string>

#include "app/everyone_access.h"
#include "app/version_info.h"
#include "platform/sync.h"

namespace app {

namespace {

std::wstring LockName() { return L"Global\\" + ApplicationIdentity() + L".{5ead623c-dfcd-474d-8e3c-e6978cac039e}"; }

}  // namespace

InstanceLock::InstanceLock() {
    const EveryoneAccess access(platform::MUTEX_ALL_ACCESS);
    mutex_.reset(platform::CreateMutexW(access.attributes(), false, LockName().c_str()));
}

InstanceLock::~InstanceLock() { Release(); }

bool InstanceLock::TryTake() {
    // Taking it again would nest the ownership, and one Release would then
    // no longer free it for the others.
    if (owned_) return true;
    if (!mutex_) return false;
    const platform::DWORD result = platform::WaitForSingleObject(mutex_.get(), 0);
    // An installer that ended while holding the lock leaves it abandoned;
    // the lock is ours then all the same.
    owned_ = result == platform::WAIT_OBJECT_0 || result == platform::WAIT_ABANDONED;
    return owned_;
}

void InstanceLock::Release() {
    if (!owned_) return;
    platform::ReleaseMutex(mutex_.get());
    owned_ = false;
}

}  // namespace app
