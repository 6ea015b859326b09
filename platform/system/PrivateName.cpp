#include "platform/system/PrivateName.h"

#include <algorithm>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

constexpr char kPrivatePrefix[] = ".vivivodod-";
constexpr int kPrivateRandomBytes = 8;

// Strong random bytes: the kernel's generator, or its device where the call
// is refused (a sandbox, an old kernel). Never a guessable stand-in: names
// that others can foresee can be planted to block the delete.
bool RandomBytes(unsigned char* bytes, int count)
{
    if (getrandom(bytes, size_t(count), GRND_NONBLOCK) == count)
        return true;
    const int device = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (device < 0)
        return false;
    const bool read = ::read(device, bytes, size_t(count)) == count;
    ::close(device);
    return read;
}

// The bytes of one name, drawn from the kernel in batches: one call serves
// many names, and no byte serves twice.
constexpr int kNamesPerDraw = 128;

bool NameBytes(unsigned char* bytes)
{
    thread_local unsigned char drawn[kNamesPerDraw * kPrivateRandomBytes];
    thread_local int used = kNamesPerDraw;
    if (used == kNamesPerDraw) {
        if (!RandomBytes(drawn, sizeof drawn))
            return false;
        used = 0;
    }
    unsigned char* next = drawn + used++ * kPrivateRandomBytes;
    std::copy(next, next + kPrivateRandomBytes, bytes);
    std::fill(next, next + kPrivateRandomBytes, 0);
    return true;
}

} // namespace

QByteArray PrivateName()
{
    unsigned char random[kPrivateRandomBytes] = {};
    if (!NameBytes(random))
        return QByteArray();
    return kPrivatePrefix + QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex();
}

bool IsPrivateName(const QByteArray& name)
{
    const int prefix = int(sizeof kPrivatePrefix) - 1;
    if (name.size() != prefix + 2 * kPrivateRandomBytes || !name.startsWith(kPrivatePrefix))
        return false;
    return std::all_of(name.begin() + prefix, name.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}
