#include "app/OverwriteQuestion.h"

#include <algorithm>

#include <QStringList>

namespace {

// One reason with every volume type it was seen on.
struct TPlace {
    TMissReason Reason;
    QStringList FileSystems;
};

// Where the files are, to follow "is" or "are"; empty for no reason.
QString WhereTheyAre(TMissReason reason)
{
    switch (reason) {
    case TMissReason::None:
        break;
    case TMissReason::CopyOnWrite:
        return QStringLiteral("on a copy-on-write volume (%1)");
    case TMissReason::LogStructured:
        return QStringLiteral("on a log-structured volume (%1)");
    case TMissReason::Network:
        return QStringLiteral("on a network volume (%1)");
    case TMissReason::UserSpace:
        return QStringLiteral("on a volume run by a user-space program (%1)");
    case TMissReason::OverlayLower:
        return QStringLiteral("from a lower layer of an overlay volume");
    case TMissReason::SharedBlocks:
        return QStringLiteral("in blocks shared with other files or snapshots");
    case TMissReason::JournalledData:
        return QStringLiteral("on a volume that journals file data (%1)");
    case TMissReason::JournalledFile:
        return QStringLiteral("marked for data journalling (%1)");
    case TMissReason::InlineData:
        return QStringLiteral("stored inside the volume's own records, as small files are (%1)");
    case TMissReason::CannotTell:
        break; // a sentence of its own
    }
    return QString();
}

// Where nothing can be seen of what the far side keeps, it may keep nothing;
// a journal keeps its copies only until it wraps around, and freed metadata
// blocks only until they are used again.
bool OnlyMayKeep(TMissReason reason)
{
    return reason == TMissReason::Network || reason == TMissReason::UserSpace ||
           reason == TMissReason::JournalledData || reason == TMissReason::JournalledFile ||
           reason == TMissReason::InlineData;
}

// "a", "a or b", "a, b or c".
QString Alternatives(const QStringList& items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + items.back();
}

// "The selected file", "Both selected files", "2 of the 5 selected files".
QString Files(int affected, int selected)
{
    if (affected == selected)
        return selected == 1   ? QStringLiteral("The selected file")
               : selected == 2 ? QStringLiteral("Both selected files")
                               : QStringLiteral("All %1 selected files").arg(selected);
    return QStringLiteral("%1 of the %2 selected files").arg(affected).arg(selected);
}

QString Subject(int affected, int selected)
{
    return Files(affected, selected) + (affected == 1 ? QStringLiteral(" is") : QStringLiteral(" are"));
}

// The files whose volume would not tell, with the first reason given.
QString CannotTellSentence(int affected, int selected, const QString& why)
{
    const bool one = affected == 1;
    return QStringLiteral("%1 could not be checked (%2), so overwriting %3 may leave %4 old contents on the disk.")
        .arg(Files(affected, selected), why, one ? "it" : "them", one ? "its" : "their");
}

QString HardLinkSentence(int linked, int selected)
{
    const bool one = linked == 1;
    return QStringLiteral("%1 %2 other names elsewhere (hard links): %3 will read \"X\" under every name.")
        .arg(Files(linked, selected), one ? "has" : "have", one ? "it" : "they");
}

// The sentences for the reasons other than CannotTell.
QString MissSentences(const std::vector<TOverwriteMiss>& misses, int selected)
{
    // Each reason once, in the order the files came.
    std::vector<TPlace> places;
    bool certain = true;
    for (const TOverwriteMiss& miss : misses) {
        auto place = std::find_if(places.begin(), places.end(),
                                  [&miss](const TPlace& seen) { return seen.Reason == miss.Reason; });
        if (place == places.end())
            place = places.insert(places.end(), {miss.Reason, {}});
        if (!miss.FileSystem.isEmpty() && !place->FileSystems.contains(miss.FileSystem))
            place->FileSystems.push_back(miss.FileSystem);
        certain = certain && !OnlyMayKeep(miss.Reason);
    }
    QStringList where;
    for (const TPlace& place : places) {
        const QString text = WhereTheyAre(place.Reason);
        where.push_back(text.contains(QLatin1String("%1")) ? text.arg(place.FileSystems.join(QStringLiteral(", ")))
                                                           : text);
    }
    const int affected = int(misses.size());
    const bool one = affected == 1;
    const QString consequence =
        certain ? QStringLiteral("Overwriting %1 leaves %2 old contents on the disk; %3 can only be deleted.")
                      .arg(one ? "it" : "them", one ? "its" : "their", one ? "it" : "they")
                : QStringLiteral("Overwriting %1 may leave %2 old contents on the disk.")
                      .arg(one ? "it" : "them", one ? "its" : "their");
    return Subject(affected, selected) + QLatin1Char(' ') + Alternatives(where) + QStringLiteral(". ") + consequence;
}

} // namespace

QString OverwriteQuestion(const std::vector<TOverwriteMiss>& misses, int selected, int linked)
{
    std::vector<TOverwriteMiss> seen;
    std::vector<TOverwriteMiss> unchecked;
    for (const TOverwriteMiss& miss : misses)
        (miss.Reason == TMissReason::CannotTell ? unchecked : seen).push_back(miss);
    QStringList sentences;
    if (!seen.empty())
        sentences.push_back(MissSentences(seen, selected));
    if (!unchecked.empty())
        sentences.push_back(CannotTellSentence(int(unchecked.size()), selected, unchecked.front().FileSystem));
    if (linked > 0)
        sentences.push_back(HardLinkSentence(linked, selected));
    return sentences.join(QLatin1Char(' '));
}
