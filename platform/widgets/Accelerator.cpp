/*
 * One scan splits a caption into the text to draw and the accelerator's place in it; the letter
 * lookup and the key test both rest on that scan, so they agree with what is drawn.
 */
#include "platform/widgets/Accelerator.h"

TDisplayCaption DisplayCaption(const QString& caption)
{
    TDisplayCaption shown;
    shown.Text.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        // A final "&" has nothing to mark and is kept as text. "R&&D &Now" gives "R&D Now" with
        // index 4.
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size()) {
            ++i;
            if (caption[i] != QLatin1Char('&') && shown.AcceleratorIndex < 0)
                shown.AcceleratorIndex = shown.Text.size();
        }
        shown.Text += caption[i];
    }
    return shown;
}

QChar AcceleratorChar(const QString& caption)
{
    const TDisplayCaption shown = DisplayCaption(caption);
    return shown.AcceleratorIndex < 0 ? QChar() : shown.Text[shown.AcceleratorIndex];
}

bool IsAccel(QChar key, const QString& caption)
{
    const QChar letter = AcceleratorChar(caption);
    return !letter.isNull() && !key.isNull() && letter.toCaseFolded() == key.toCaseFolded();
}
