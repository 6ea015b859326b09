/*
 * Finds where a shortened name was cut, and builds another cut that tells the name from others
 * that look the same. Three shapes are tried in turn: the beginning through the first difference,
 * the end from the last difference, and the difference alone between two ellipses. Widths come
 * from the caller's function, so nothing here depends on a font. Counts are in UTF-16 units and
 * are adjusted so that no surrogate pair is split.
 */
#include "controls/ExtFileNameCut.h"

#include <algorithm>

namespace {

const QChar Ellipsis(0x2026);

int CommonPrefix(const QString& a, const QString& b)
{
    int n = 0;
    while (n < a.size() && n < b.size() && a.at(n) == b.at(n))
        ++n;
    return n;
}

int CommonSuffix(const QString& a, const QString& b)
{
    int n = 0;
    while (n < a.size() && n < b.size() && a.at(a.size() - 1 - n) == b.at(b.size() - 1 - n))
        ++n;
    return n;
}

// A count of leading characters that does not split a surrogate pair.
int WholeHead(const QString& name, int count)
{
    count = std::clamp(count, 0, int(name.size()));
    return count > 0 && count < name.size() && name.at(count).isLowSurrogate() ? count + 1 : count;
}

// The same for trailing characters: a tail that would begin with the low half of a pair takes in
// the high half too, so the result can be one more than count.
int WholeTail(const QString& name, int count)
{
    count = std::clamp(count, 0, int(name.size()));
    const int at = int(name.size()) - count;
    return count > 0 && at > 0 && name.at(at).isLowSurrogate() ? count + 1 : count;
}

QString Cut(const QString& name, int head, int tail)
{
    return name.left(head) + Ellipsis + name.right(tail);
}

} // namespace

std::optional<TNameCut> SplitCut(const QString& name, const QString& shown)
{
    // The name may hold an ellipsis of its own, so each one is tried until the parts on both sides
    // match the name's two ends. The length test rejects parts that would overlap in the name.
    for (int at = int(shown.indexOf(Ellipsis)); at >= 0; at = int(shown.indexOf(Ellipsis, at + 1))) {
        const QString head = shown.left(at);
        const QString tail = shown.mid(at + 1);
        if (head.size() + tail.size() < name.size() && name.startsWith(head) && name.endsWith(tail))
            return TNameCut{head, tail};
    }
    return std::nullopt;
}

std::optional<QString> DistinctCut(const QString& name, const QStringList& alike, int room,
                                   const std::function<int(const QString&)>& width)
{
    int prefix = 0;
    int suffix = 0;
    for (const QString& other : alike) {
        // The longest match over all the others counts: one character beyond it differs from every
        // one of them, not just from the nearest.
        prefix = std::max(prefix, CommonPrefix(name, other));
        suffix = std::max(suffix, CommonSuffix(name, other));
    }
    const int length = int(name.size());
    // The beginning through the first difference, then as much of the end as fits.
    const int head = WholeHead(name, prefix + 1);
    // For "REPORT1A.TXT" against "REPORT2A.TXT" the prefix is 6, so the head is "REPORT1" and the
    // first try is "REPORT1….TXT". The tail shrinks until the text fits, so the first hit keeps
    // the most.
    for (int tail = length - head - 1; tail >= 0; --tail) {
        const int whole = WholeTail(name, tail);
        if (head + whole < length && width(Cut(name, head, whole)) <= room)
            return Cut(name, head, whole);
    }
    // The end from the last difference, then as much of the beginning.
    const int tail = WholeTail(name, suffix + 1);
    // In the same example the suffix "A.TXT" makes the tail "1A.TXT", and the tries run from
    // "REPOR…1A.TXT" down to "…1A.TXT".
    for (int front = length - tail - 1; front >= 0; --front) {
        const int whole = WholeHead(name, front);
        if (whole + tail < length && width(Cut(name, whole, tail)) <= room)
            return Cut(name, whole, tail);
    }
    // The first difference alone between two ellipses, grown on both sides
    // while it fits.
    const bool splitsAPair = prefix > 0 && prefix < length && name.at(prefix).isLowSurrogate();
    // Two characters can share their high half and differ in the low one; stepping back keeps the
    // whole character in the middle.
    const int from = splitsAPair ? prefix - 1 : prefix;
    const int to = std::min(length, WholeHead(name, from + 1));
    // Reached when another name begins with this whole name, as "ABC" does with "AB": no character
    // of this name marks the difference.
    if (from >= to)
        return std::nullopt;
    int before = 0;
    int after = 0;
    const auto around = [&](int front, int back) {
        return name.left(front) + Ellipsis + name.mid(from, to - from) + Ellipsis + name.right(back);
    };
    if (width(around(0, 0)) > room)
        return std::nullopt;
    // Each pass offers one more character to the front, then to the back, and the loop ends when
    // neither fits. The strict comparisons leave at least one character hidden behind each
    // ellipsis.
    for (bool grew = true; grew;) {
        grew = false;
        if (before < from && WholeHead(name, before + 1) < from &&
            width(around(WholeHead(name, before + 1), after)) <= room) {
            before = WholeHead(name, before + 1);
            grew = true;
        }
        if (after < length - to && WholeTail(name, after + 1) < length - to &&
            width(around(before, WholeTail(name, after + 1))) <= room) {
            after = WholeTail(name, after + 1);
            grew = true;
        }
    }
    return around(before, after);
}
