#include "platform/posix/image_lock.h"

#include <fcntl.h>

namespace platform::posix {

namespace {

struct flock WholeFile(short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 0;
    return lock;
}

}  // namespace

bool HoldImage(int fd) {
    struct flock lock = WholeFile(F_RDLCK);
    return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

bool IsImageInUse(int fd) {
    // A write lock would conflict with any image lock held elsewhere, also
    // one of this process taken through another open.
    struct flock lock = WholeFile(F_WRLCK);
    return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace platform::posix
