// The instance lock: a machine-wide named mutex that lets only one installer
// run at a time, and whether this process holds it.
#pragma once

#include "platform/handle.h"

namespace app {

class InstanceLock {
public:
    // Creates (or opens) the mutex "Global\<identity>.{5ead623c-...}",
    // open to Everyone, not owned.
    InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    // Releases the mutex when owned and closes it.
    ~InstanceLock();

    // Waits with a time-out of 0; free or abandoned counts as taken.
    bool TryTake();
    void Release();
    bool owned() const { return owned_; }

private:
    platform::UniqueHandle mutex_;
    bool owned_ = false;
};

}  // namespace app
