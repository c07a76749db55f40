// The instance counter: a machine-wide named semaphore counting the running
// processes of the application identity (installer, product, uninstaller).
#pragma once

#include "platform/handle.h"

namespace app {

class InstanceCounter {
public:
    // Creates or opens "Global\<identity>.{a3526b56-...}" (open to
    // Everyone, initial count 0, maximum 0x7FFFFFFF) and adds this process
    // (one unit); a counter that cannot be created or released leaves the
    // process unregistered, silently.
    InstanceCounter();
    InstanceCounter(const InstanceCounter&) = delete;
    InstanceCounter& operator=(const InstanceCounter&) = delete;
    // Takes back the units this process added, all or none.
    ~InstanceCounter();

    unsigned unitsAdded() const { return units_; }
    // The number of registered processes, this one included; 0 on failure.
    unsigned CountRunning();

private:
    platform::UniqueHandle semaphore_;
    unsigned units_ = 0;
};

}  // namespace app
