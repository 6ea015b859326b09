#pragma once

#include <ostream>

#include <QString>

// Failure messages show a QString as its text in quotes, not as its bytes.
void PrintTo(const QString& text, std::ostream* out);
