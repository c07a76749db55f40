// Named mutexes: ownership between processes is the ownership lock of the
// object file; within a process, the owning thread and its recursion count.
// A process that ends while owning the mutex loses the lock but leaves the
// "held" mark in the file, so the next owner learns it was abandoned.

#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/error.h"
#include "platform/posix/sync_objects.h"
#include "platform/sync.h"

namespace platform {

namespace {

class MutexObject final : public posix::SharedObject {
public:
    explicit MutexObject(std::unique_ptr<posix::ObjectFile> file) : file_(std::move(file)) {}

    posix::ObjectKind kind() const override { return posix::ObjectKind::Mutex; }

    DWORD Wait(DWORD timeout) override {
        std::unique_lock lock(mutex_);
        const auto me = std::this_thread::get_id();
        if (owner_ == me) {
            ++recursion_;
            return WAIT_OBJECT_0;
        }
        posix::Deadline deadline(timeout);
        for (;;) {
            if (owner_ == std::thread::id()) {
                const int got = file_->TryLockOwnership();
                if (got < 0) return WAIT_FAILED;
                if (got > 0) return TakeOwnership(me);
            }
            if (deadline.Expired()) return WAIT_TIMEOUT;
            // Woken early by a release in this process; other processes
            // are polled.
            released_.wait_for(lock, deadline.NextPause());
        }
    }

    bool Release() {
        std::lock_guard lock(mutex_);
        if (owner_ != std::this_thread::get_id()) {
            SetLastError(ERROR_NOT_OWNER);
            return false;
        }
        if (--recursion_ == 0) {
            MarkHeld(false);
            file_->UnlockOwnership();
            owner_ = std::thread::id();
            released_.notify_all();
        }
        return true;
    }

private:
    DWORD TakeOwnership(std::thread::id me) {
        const bool abandoned = MarkHeld(true);
        owner_ = me;
        recursion_ = 1;
        return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
    }

    // Sets the "held" mark; returns whether it was already set, which means
    // the previous owner ended without releasing.
    bool MarkHeld(bool held) {
        posix::ObjectFile::Guard guard(*file_);
        posix::ObjectHeader header;
        if (!file_->ReadHeader(header)) return false;
        const bool wasHeld = header.mutexHeld != 0;
        header.mutexHeld = held ? 1 : 0;
        header.mutexOwnerPid = held ? static_cast<std::int32_t>(::getpid()) : 0;
        file_->WriteHeader(header);
        return wasHeld;
    }

    std::unique_ptr<posix::ObjectFile> file_;
    std::mutex mutex_;
    std::condition_variable released_;
    std::thread::id owner_;
    unsigned recursion_ = 0;
};

std::shared_ptr<posix::SharedObject> MakeMutex(std::unique_ptr<posix::ObjectFile> file) {
    return std::make_shared<MutexObject>(std::move(file));
}

}  // namespace

HANDLE CreateMutexW(const SECURITY_ATTRIBUTES* attributes, bool initialOwner, const wchar_t* name) {
    posix::ObjectRequest request;
    request.name = name;
    request.attributes = attributes;
    request.initial.kind = posix::ObjectKind::Mutex;
    bool created = false;
    HANDLE handle = posix::OpenSharedObject(request, MakeMutex, &created);
    if (handle != nullptr && created && initialOwner) {
        // Nobody else can hold a mutex that has just come into existence.
        posix::ObjectOf<MutexObject>(handle)->Wait(0);
        SetLastError(ERROR_SUCCESS);
    }
    return handle;
}

bool ReleaseMutex(HANDLE mutex) {
    auto* object = posix::ObjectOf<MutexObject>(mutex);
    if (object == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    return object->Release();
}

}  // namespace platform
