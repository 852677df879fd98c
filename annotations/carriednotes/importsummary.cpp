// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/carriednotes/importsummary.h"

#include <QDir>
#include <QStringList>

namespace annotations {

// Words the results of exporting and importing notes as plain text for the reader. Two functions
// give one-sentence totals, and two give a line for a single note, using missedPlace to say where
// that note was made.
QString notesCount(int count)
{
    return count == 1 ? QStringLiteral("1 note") : QStringLiteral("%1 notes").arg(count);
}

QString exportSummary(int notes, const QString& bookPath, const QString& file)
{
    // All three values go into one arg() call, so a "%2" inside a path is left as it is.
    return QStringLiteral("Wrote %1 of %2 to %3.")
        .arg(notesCount(notes), QDir::toNativeSeparators(bookPath), QDir::toNativeSeparators(file));
}

QString importSummary(const ImportReport& report, const QString& bookPath)
{
    return QStringLiteral("Notes from %1 into %2: %3 placed, %4 placed where the text changed, "
                          "%5 already there, %6 in conflict, %7 not placed.")
        .arg(QDir::toNativeSeparators(report.sourcePath), QDir::toNativeSeparators(bookPath))
        .arg(report.placed)
        .arg(report.textChanged)
        .arg(report.alreadyThere)
        .arg(report.conflicts)
        .arg(report.notPlaced);
}

// Parts that are missing are left out along with their comma: part "IV", page 12 and no opening
// give "IV, page 12". With none of them the result is empty, and the callers then leave out the
// brackets too.
QString missedPlace(const NoteEntry& missed)
{
    QStringList place;
    if (!missed.part.toString().trimmed().isEmpty())
        place.append(missed.part.toString().trimmed());
    if (!missed.page.isNull())
        place.append(QStringLiteral("page %1").arg(missed.page.toString()));
    // simplified() turns line breaks and runs of blanks into single blanks, which keeps the
    // opening on one line.
    if (!missed.opening.isEmpty())
        place.append(QStringLiteral("\"%1\"").arg(missed.opening.simplified()));
    return place.join(QStringLiteral(", "));
}

QString changedLine(const ChangedPlacement& changed)
{
    const QString place = missedPlace(changed.entry);
    return QStringLiteral("Placed where the text changed: section %1%2, now section %3: \"%4\"")
        .arg(changed.entry.id)
        .arg(place.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(place))
        .arg(changed.placedId)
        .arg(changed.placedOpening.simplified());
}

QString missedLine(const NoteEntry& missed)
{
    const QString place = missedPlace(missed);
    return QStringLiteral("Not placed: section %1%2: %3")
        .arg(missed.id)
        .arg(place.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(place))
        .arg(missed.reason);
}

} // namespace annotations
