// Named kernel objects of the machine's name space: one small file per
// object under <machine>/objects/, shared between processes through the
// host's open-file-description locks, which the kernel drops when their
// holder dies.
//
// Byte ranges locked in an object file:
//   0  guard: held briefly while the header is read or changed
//   1  liveness: a shared lock for every process holding a handle; whoever
//      can lock it exclusively knows the object has no holder left
//   2  ownership: held exclusively by the process owning a mutex
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/handle.h"
#include "platform/types.h"

namespace platform {
struct SECURITY_ATTRIBUTES;
}

namespace platform::posix {

// A handle that WaitForSingleObject can wait on.
class Waitable : public KernelObject {
public:
    virtual DWORD Wait(DWORD timeout) = 0;
};

// Sleeps in short growing steps until a deadline, for waits on state that
// other processes change (there is nothing to block on across processes).
class Deadline {
public:
    explicit Deadline(DWORD timeout);
    bool Expired() const;
    // The next pause: short at first, at most 10 ms, never past the deadline.
    std::chrono::milliseconds NextPause();

private:
    bool infinite_;
    std::chrono::steady_clock::time_point end_;
    std::chrono::milliseconds step_{1};
};

enum class ObjectKind : std::uint32_t { Mutex = 1, Semaphore = 2 };

// The fixed start of an object file; the security descriptor's bytes follow.
struct ObjectHeader {
    char magic[4] = {'C', 'X', 'O', 'B'};
    ObjectKind kind = ObjectKind::Mutex;
    std::uint32_t mutexHeld = 0;     // 1 while some process owns the mutex
    std::int32_t mutexOwnerPid = 0;  // that process, for inspection
    std::int32_t count = 0;          // semaphore
    std::int32_t maximum = 0;        // semaphore
    std::uint32_t securityLength = 0;
    std::uint32_t reserved = 0;
};

class ObjectFile {
public:
    // Opens the object named fileName (an escaped name, empty for an unnamed
    // object private to this process), or makes it afresh from initial and
    // security when no process holds it. *created tells which; errors:
    // ERROR_INVALID_HANDLE when the name belongs to an object of another kind.
    static std::unique_ptr<ObjectFile> Open(const std::string& fileName, const ObjectHeader& initial,
                                            const std::vector<std::byte>& security, bool* created,
                                            DWORD* error);
    ObjectFile(const ObjectFile&) = delete;
    ObjectFile& operator=(const ObjectFile&) = delete;
    ~ObjectFile();

    // Holds the guard range for its lifetime.
    class Guard {
    public:
        explicit Guard(const ObjectFile& file);
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard();
        bool locked() const { return locked_; }

    private:
        const ObjectFile& file_;
        bool locked_;
    };

    // Header access; call with a Guard held. False with the last error set.
    bool ReadHeader(ObjectHeader& header) const;
    bool WriteHeader(const ObjectHeader& header) const;

    // 1 when this process now holds the ownership range, 0 when another
    // process does, -1 on a host error (last error set).
    int TryLockOwnership() const;
    void UnlockOwnership() const;

private:
    explicit ObjectFile(int fd) : fd_(fd) {}
    int fd_;
};

// The object's file name: the name without its "Global\" or "Local\"
// prefix, with its case (object names are compared with their case) and
// escaped to characters safe in a file name. nullopt with *error for a name the system rejects.
std::optional<std::string> ObjectFileName(std::wstring_view name, DWORD* error);

// The security descriptor of attributes in self-relative form; empty when
// there is none. False with *error for a malformed descriptor.
bool SelfRelativeDescriptor(const SECURITY_ATTRIBUTES* attributes, std::vector<std::byte>& bytes, DWORD* error);

// The descriptor bytes stored with a named object; nullopt when the machine
// has no object of that name.
std::optional<std::vector<std::byte>> NamedObjectSecurity(std::wstring_view name);

// The state one process keeps for one object; shared by all of its handles.
class SharedObject {
public:
    virtual ~SharedObject() = default;
    virtual ObjectKind kind() const = 0;
    virtual DWORD Wait(DWORD timeout) = 0;
};

// A handle to a shared object.
class ObjectHandle final : public Waitable {
public:
    explicit ObjectHandle(std::shared_ptr<SharedObject> object) : object_(std::move(object)) {}
    DWORD Wait(DWORD timeout) override { return object_->Wait(timeout); }
    SharedObject* object() const { return object_.get(); }

private:
    std::shared_ptr<SharedObject> object_;
};

// The object behind a handle if it is of type T, else nullptr.
template <typename T>
T* ObjectOf(HANDLE handle) {
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return nullptr;
    auto* objectHandle = dynamic_cast<ObjectHandle*>(handle);
    return objectHandle == nullptr ? nullptr : dynamic_cast<T*>(objectHandle->object());
}

// Creates or opens a named object for this process: a process keeps one
// SharedObject per name, so every handle it opens sees the same ownership.
// make builds the process's state from the opened file. Sets the last error
// (ERROR_ALREADY_EXISTS for an existing object); nullptr on failure.
struct ObjectRequest {
    const wchar_t* name = nullptr;
    const SECURITY_ATTRIBUTES* attributes = nullptr;
    ObjectHeader initial;
};
using ObjectMaker = std::shared_ptr<SharedObject> (*)(std::unique_ptr<ObjectFile> file);
HANDLE OpenSharedObject(const ObjectRequest& request, ObjectMaker make, bool* created);

}  // namespace platform::posix
