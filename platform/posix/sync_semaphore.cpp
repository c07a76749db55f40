// Named semaphores: the count lives in the object file and changes under
// its guard lock, so every process sees the same count.

#include <condition_variable>
#include <mutex>

#include "platform/error.h"
#include "platform/posix/sync_objects.h"
#include "platform/sync.h"

namespace platform {

namespace {

class SemaphoreObject final : public posix::SharedObject {
public:
    explicit SemaphoreObject(std::unique_ptr<posix::ObjectFile> file) : file_(std::move(file)) {}

    posix::ObjectKind kind() const override { return posix::ObjectKind::Semaphore; }

    DWORD Wait(DWORD timeout) override {
        posix::Deadline deadline(timeout);
        std::unique_lock lock(mutex_);
        for (;;) {
            const int taken = TryTake();
            if (taken < 0) return WAIT_FAILED;
            if (taken > 0) return WAIT_OBJECT_0;
            if (deadline.Expired()) return WAIT_TIMEOUT;
            released_.wait_for(lock, deadline.NextPause());
        }
    }

    bool Release(LONG count, LONG* previousCount) {
        if (count <= 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return false;
        }
        std::lock_guard lock(mutex_);
        posix::ObjectFile::Guard guard(*file_);
        posix::ObjectHeader header;
        if (!guard.locked() || !file_->ReadHeader(header)) return false;
        if (count > header.maximum - header.count) {
            SetLastError(ERROR_TOO_MANY_POSTS);
            return false;
        }
        if (previousCount != nullptr) *previousCount = header.count;
        header.count += count;
        if (!file_->WriteHeader(header)) return false;
        released_.notify_all();
        return true;
    }

private:
    // 1: a unit taken; 0: the count is zero; -1: the file failed.
    int TryTake() {
        posix::ObjectFile::Guard guard(*file_);
        posix::ObjectHeader header;
        if (!guard.locked() || !file_->ReadHeader(header)) return -1;
        if (header.count <= 0) return 0;
        --header.count;
        return file_->WriteHeader(header) ? 1 : -1;
    }

    std::unique_ptr<posix::ObjectFile> file_;
    std::mutex mutex_;
    std::condition_variable released_;
};

std::shared_ptr<posix::SharedObject> MakeSemaphore(std::unique_ptr<posix::ObjectFile> file) {
    return std::make_shared<SemaphoreObject>(std::move(file));
}

}  // namespace

HANDLE CreateSemaphoreW(const SECURITY_ATTRIBUTES* attributes, LONG initialCount, LONG maximumCount,
                        const wchar_t* name) {
    if (maximumCount <= 0 || initialCount < 0 || initialCount > maximumCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    posix::ObjectRequest request;
    request.name = name;
    request.attributes = attributes;
    request.initial.kind = posix::ObjectKind::Semaphore;
    request.initial.count = initialCount;
    request.initial.maximum = maximumCount;
    bool created = false;
    return posix::OpenSharedObject(request, MakeSemaphore, &created);
}

bool ReleaseSemaphore(HANDLE semaphore, LONG count, LONG* previousCount) {
    auto* object = posix::ObjectOf<SemaphoreObject>(semaphore);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return object->Release(count, previousCount);
}

}  // namespace platform
