// One state per named object and process: every handle the process opens
// to a name shares it, so a thread that owns a mutex owns it through all of
// them.

#include <map>
#include <mutex>

#include "platform/error.h"
#include "platform/posix/machine.h"
#include "platform/posix/sync_objects.h"

namespace platform::posix {

namespace {

struct OpenObject {
    std::weak_ptr<SharedObject> object;
    ObjectKind kind;
};

std::mutex& RegistryMutex() {
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, OpenObject>& Registry() {
    static std::map<std::string, OpenObject> objects;
    return objects;
}

HANDLE Fail(DWORD error) {
    SetLastError(error);
    return nullptr;
}

}  // namespace

HANDLE OpenSharedObject(const ObjectRequest& request, ObjectMaker make, bool* created) {
    *created = false;
    std::string fileName;
    if (request.name != nullptr && *request.name != L'\0') {
        DWORD error = ERROR_SUCCESS;
        const auto escaped = ObjectFileName(request.name, &error);
        if (!escaped) return Fail(error);
        fileName = *escaped;
    }

    // Keyed by machine too: tests switch machines within one process.
    const std::string key = (MachineDirectory() / fileName).string();
    std::lock_guard lock(RegistryMutex());
    if (!fileName.empty()) {
        const auto it = Registry().find(key);
        if (it != Registry().end()) {
            if (auto existing = it->second.object.lock()) {
                if (it->second.kind != request.initial.kind) return Fail(ERROR_INVALID_HANDLE);
                SetLastError(ERROR_ALREADY_EXISTS);
                return new ObjectHandle(std::move(existing));
            }
        }
    }

    DWORD error = ERROR_SUCCESS;
    std::vector<std::byte> security;
    if (!SelfRelativeDescriptor(request.attributes, security, &error)) return Fail(error);
    auto file = ObjectFile::Open(fileName, request.initial, security, created, &error);
    if (file == nullptr) return Fail(error);
    auto object = make(std::move(file));
    if (!fileName.empty()) Registry()[key] = OpenObject{object, request.initial.kind};
    SetLastError(*created ? ERROR_SUCCESS : ERROR_ALREADY_EXISTS);
    return new ObjectHandle(std::move(object));
}

}  // namespace platform::posix
