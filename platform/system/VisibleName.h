#pragma once

#include <QByteArray>
#include <QString>

// A file name as text that tells every name apart, in the manner of `ls -b`:
// printable characters stand for themselves; a backslash becomes "\\", the
// control characters with a C escape become it ("\n", "\t", ...), and every
// other byte that cannot be shown as itself becomes "\" and three octal
// digits ("\351"): a byte that is not valid UTF-8, the remaining control
// characters below 0x20 and 0x7F, and the bytes of a character that draws
// nothing or looks like a plain space (C1 controls, format and unassigned
// characters, private-use characters, line and paragraph separators, spaces
// other than U+0020, variation selectors, the combining grapheme joiner, the
// Hangul fillers and the blank braille pattern). Other combining marks stay,
// and so does a name's Unicode normal form: an "é" composed and one decomposed
// are shown alike.
// A space that begins or ends the name is "\040", so that it can be seen.
// No two names give the same text.
QString VisibleName(const QByteArray& name);
