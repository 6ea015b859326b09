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
    }
    return QString();
}

// Where nothing can be seen of what the far side keeps, it may keep nothing.
bool OnlyMayKeep(TMissReason reason)
{
    return reason == TMissReason::Network || reason == TMissReason::UserSpace;
}

// "a", "a or b", "a, b or c".
QString Alternatives(const QStringList& items)
{
    if (items.size() < 2)
        return items.join(QString());
    return items.mid(0, items.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ") + items.back();
}

QString Subject(int affected, int selected)
{
    if (affected == selected)
        return selected == 1   ? QStringLiteral("The selected file is")
               : selected == 2 ? QStringLiteral("Both selected files are")
                               : QStringLiteral("All %1 selected files are").arg(selected);
    return QStringLiteral("%1 of the %2 selected files %3")
        .arg(affected)
        .arg(selected)
        .arg(affected == 1 ? "is" : "are");
}

} // namespace

QString OverwriteQuestion(const std::vector<TOverwriteMiss>& misses, int selected)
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
