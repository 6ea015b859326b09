#include "platform/system/SystemErrors.h"

#include <cerrno>

int DosErrorCode(int errnoValue)
{
    switch (errnoValue) {
    case ENOENT:
        return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case EINVAL:
        return kPathNotFound;
    case EMFILE:
    case ENFILE:
        return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
    case EISDIR:
    case ELOOP: // open with no-follow refusing a symbolic link
    case ENXIO: // open refusing a socket or a device without a driver
        return kAccessDenied;
    case ENOSPC:
    case EDQUOT:
        return kDiskFull;
    default:
        return kSystemErrorBase + errnoValue;
    }
}
