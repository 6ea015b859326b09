#pragma once

#include <functional>
#include <optional>

#include <QString>
#include <QStringList>

// A name cut in its middle: its beginning, an ellipsis, its end.
struct TNameCut {
    QString Head;
    QString Tail;
};

// Where `shown`, the name cut in its middle, keeps the name's beginning and
// end; nothing when it is not such a cut of `name`.
std::optional<TNameCut> SplitCut(const QString& name, const QString& shown);

// The name cut to `room` pixels so that it reads unlike every name in
// `alike`, each of which the plain middle cut would show the same: the
// beginning is kept up to the first character where the names part, or else
// the end from the last one, as much of the rest as fits beside it; where
// neither fits, that first differing character between two ellipses, with as
// much on either side as fits. Nothing when not even that fits the room.
std::optional<QString> DistinctCut(const QString& name, const QStringList& alike, int room,
                                   const std::function<int(const QString&)>& width);
