/*
 * Compacts argv in place to drop the scale option, then passes locale, time zone and scale on
 * through the environment.
 */
#include "support/TestEnvironment.h"

#include <cstring>
#include <ctime>

#include <QByteArray>
#include <QtGlobal>

void PinTestEnvironment(int& argc, char** argv)
{
    static const char kScaleOption[] = "--qt-scale-factor=";
    QByteArray scale = "1";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        // sizeof counts the terminating null, hence the - 1: "--qt-scale-factor=2" leaves "2".
        if (std::strncmp(argv[i], kScaleOption, sizeof kScaleOption - 1) == 0)
            scale = argv[i] + sizeof kScaleOption - 1;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    qputenv("LC_ALL", "C");
    qputenv("TZ", "UTC");
    tzset();
    qputenv("QT_SCALE_FACTOR", scale);
}
