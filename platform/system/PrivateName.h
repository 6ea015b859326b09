#pragma once

#include <QByteArray>

// The names the delete gives an entry it moves aside in its folder:
// ".vivivodod-" and 16 random hexadecimal digits, where nobody else looks.

// A fresh private name from strong random bytes; empty when none are to be had.
QByteArray PrivateName();

// Whether a bare name has the private names' form. Such a file is left only
// by a failure or a crash, filled with "X", and is listed even among hidden
// names, so that it can be seen and wiped.
bool IsPrivateName(const QByteArray& name);
