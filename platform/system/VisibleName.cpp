#include "platform/system/VisibleName.h"

namespace {

unsigned char ByteAt(const QByteArray& bytes, int i)
{
    return static_cast<unsigned char>(bytes.at(i));
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence that starts at i (shortest form, no
// surrogates, at most U+10FFFF), 0 when there is none.
int SequenceLength(const QByteArray& bytes, int i)
{
    const unsigned char lead = ByteAt(bytes, i);
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned char low = 0x80; // the allowed range of the second byte
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (i + length > bytes.size())
        return 0;
    const unsigned char second = ByteAt(bytes, i + 1);
    if (second < low || second > high)
        return 0;
    for (int k = 2; k < length; ++k)
        if (!IsContinuation(ByteAt(bytes, i + k)))
            return 0;
    return length;
}

char32_t CodePoint(const QByteArray& bytes, int i, int length)
{
    static const unsigned char leadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
    char32_t code = ByteAt(bytes, i) & leadBits[length];
    for (int k = 1; k < length; ++k)
        code = (code << 6) | (ByteAt(bytes, i + k) & 0x3F);
    return code;
}

// Letters and marks that draw nothing or pass for a space, though their
// category says otherwise: variation selectors, the combining grapheme joiner,
// Mongolian free variation selectors, the Hangul fillers and the blank braille
// pattern. Other combining marks stay: scripts such as Devanagari need them.
bool IsBlankLetterOrMark(char32_t code)
{
    return (code >= 0xFE00 && code <= 0xFE0F) || (code >= 0xE0100 && code <= 0xE01EF) || code == 0x034F ||
           (code >= 0x180B && code <= 0x180D) || code == 0x180F || code == 0x115F || code == 0x1160 || code == 0x3164 ||
           code == 0xFFA0 || code == 0x2800;
}

// Characters that draw nothing or pass for a plain space. Private-use
// characters are drawn by no font in common, each as the same box or blank.
bool LooksInvisible(char32_t code)
{
    if (IsBlankLetterOrMark(code))
        return true;
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    case QChar::Separator_Space:
        return code != U' ';
    default:
        return false;
    }
}

// The letter of a C escape for \a through \r (bytes 7 to 13), 0 for others.
char CEscape(unsigned char byte)
{
    return byte >= '\a' && byte <= '\r' ? "abtnvfr"[byte - '\a'] : 0;
}

void AppendOctal(QString& text, unsigned char byte)
{
    text += QLatin1Char('\\');
    text += QLatin1Char(char('0' + (byte >> 6)));
    text += QLatin1Char(char('0' + ((byte >> 3) & 7)));
    text += QLatin1Char(char('0' + (byte & 7)));
}

} // namespace

QString VisibleName(const QByteArray& name)
{
    QString text;
    text.reserve(name.size());
    for (int i = 0; i < name.size();) {
        const unsigned char byte = ByteAt(name, i);
        const int length = SequenceLength(name, i);
        if (length == 0) {
            AppendOctal(text, byte);
            ++i;
            continue;
        }
        const char32_t code = CodePoint(name, i, length);
        const bool edge = i == 0 || i + length == name.size();
        if (byte == '\\') {
            text += QLatin1String("\\\\");
        } else if (CEscape(byte) != 0) {
            text += QLatin1Char('\\');
            text += QLatin1Char(CEscape(byte));
        } else if (LooksInvisible(code) || (code == U' ' && edge)) {
            for (int k = 0; k < length; ++k)
                AppendOctal(text, ByteAt(name, i + k));
        } else {
            text += QString::fromUtf8(name.constData() + i, length);
        }
        i += length;
    }
    return text;
}
