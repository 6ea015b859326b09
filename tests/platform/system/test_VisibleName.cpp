/*
 * Checks that VisibleName turns the raw bytes of a file name into text in which nothing is
 * invisible or ambiguous. One table fixes the exact text for each kind of byte or character, and a
 * second makes sure that names which would look alike come out different. The two belong together,
 * since doubling the backslash is what keeps an escaped byte apart from the same escape typed into
 * a name.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/system/VisibleName.h"

TEST(VisibleName, EscapesWhatCannotBeSeen)
{
    // Escapes are written byte by byte in octal, so U+0085, stored as c2 85, becomes \302\205.
    // Spaces are escaped only at the ends of a name, where they can't be seen. Some literals are
    // split before a "b" because a hex escape takes in every hex digit that follows, and \x8bb
    // would be read as one number.
    const struct {
        const char* name;
        // Raw bytes, not text, because several rows aren't valid UTF-8 and would be altered by
        // decoding them beforehand.
        QByteArray bytes;
        const char* text; // UTF-8
    } cases[] = {
        {"plain", "notes.txt", "notes.txt"},
        {"inner spaces stay", "My report v1.pdf", "My report v1.pdf"},
        {"valid UTF-8 stays", "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x93\x84",
         "caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x93\x84"},
        {"newline", "newline\n.txt", "newline\\n.txt"},
        {"C escapes", QByteArray("\a\b\t\n\v\f\r", 7), "\\a\\b\\t\\n\\v\\f\\r"},
        {"other controls in octal", QByteArray("\x01\x1b\x1f\x7f", 4), "\\001\\033\\037\\177"},
        {"backslash doubled", "a\\351", "a\\\\351"},
        {"invalid byte in octal", "caf\xe9", "caf\\351"},
        {"another invalid byte", "caf\xe8", "caf\\350"},
        {"stray continuation byte", "a\x80z", "a\\200z"},
        {"truncated sequence keeps the next character", "\xe6\x97.txt", "\\346\\227.txt"},
        {"overlong encoding", "\xc0\xaf", "\\300\\257"},
        {"encoded surrogate", "\xed\xa0\x80", "\\355\\240\\200"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\364\\220\\200\\200"},
        {"U+FFFD itself stays", "\xef\xbf\xbd", "\xef\xbf\xbd"},
        {"C1 control", "a\xc2\x85z", "a\\302\\205z"},
        {"right-to-left override", "invoice\xe2\x80\xaertf.exe", "invoice\\342\\200\\256rtf.exe"},
        {"zero-width space",
         "a\xe2\x80\x8b"
         "b",
         "a\\342\\200\\213b"},
        {"no-break space",
         "a\xc2\xa0"
         "b",
         "a\\302\\240b"},
        {"variation selector", "a\xef\xb8\x8f", "a\\357\\270\\217"},
        {"supplementary variation selector", "a\xf3\xa0\x84\x80", "a\\363\\240\\204\\200"},
        {"combining grapheme joiner", "a\xcd\x8f", "a\\315\\217"},
        {"Mongolian free variation selector", "a\xe1\xa0\x8b", "a\\341\\240\\213"},
        {"Hangul fillers", "\xe1\x85\x9f\xe1\x85\xa0\xe3\x85\xa4\xef\xbe\xa0",
         "\\341\\205\\237\\341\\205\\240\\343\\205\\244\\357\\276\\240"},
        {"braille blank", "a\xe2\xa0\x80z", "a\\342\\240\\200z"},
        {"private use", "a\xee\x80\x80", "a\\356\\200\\200"},
        {"supplementary private use", "a\xf3\xb0\x80\x80", "a\\363\\260\\200\\200"},
        {"combining marks of a script stay",
         "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82 \xe0\xb8\x81\xe0\xb8\xb5\xe0\xb9\x88",
         "\xe0\xa4\xb9\xe0\xa4\xbf\xe0\xa4\x82 \xe0\xb8\x81\xe0\xb8\xb5\xe0\xb9\x88"},
        {"a braille letter stays", "\xe2\xa0\x81", "\xe2\xa0\x81"},
        {"leading and trailing space", " a.txt ", "\\040a.txt\\040"},
        {"only a space", " ", "\\040"},
        {"empty", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VisibleName(c.bytes).toStdString(), std::string(c.text)) << c.name;
}

TEST(VisibleName, NamesThatLookedAlikeDiffer)
{
    // The third pair depends on the doubled backslash: the byte e9 becomes \351, while the four
    // typed characters become \\351.
    const struct {
        const char* name;
        QByteArray a;
        QByteArray b;
    } pairs[] = {
        {"newline against none", "newline\n.txt", "newline.txt"},
        {"two invalid bytes", "caf\xe9", "caf\xe8"},
        {"invalid byte against its escape typed out", "caf\xe9", "caf\\351"},
        {"trailing space", "a.txt ", "a.txt"},
        {"zero-width space",
         "a\xe2\x80\x8b"
         "b",
         "ab"},
    };
    // Only the difference is checked here, so a change in the style of escaping passes as long as
    // the names stay distinct.
    for (const auto& p : pairs)
        EXPECT_NE(VisibleName(p.a), VisibleName(p.b)) << p.name;
}
