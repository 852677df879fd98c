// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/carriednotes/notesexport.h"

#include "platform/files/privatefiles.h"

#include "platform/files/textfile.h"

#include <QRegularExpression>

namespace annotations {
namespace {

// Writes the notes in one of two forms, chosen by the ending of the path alone: plain text for a
// person, or the JSON notes file. For the text form each note becomes a heading line, the note
// itself and a blank line, all gathered in memory and handed to the file writer in one call. The
// text leaves out body hashes, bodies and reasons; the JSON form keeps them.
constexpr int FirstWordsLength = 60;

// The opening cut after its last whole word within FirstWordsLength
// characters, blanks and line breaks made single spaces.
QString firstWords(const QString& opening)
{
    const QString flat = opening.simplified();
    if (flat.size() <= FirstWordsLength)
        return flat;
    QString cut = flat.left(FirstWordsLength);
    const qsizetype blank = cut.lastIndexOf(QLatin1Char(' '));
    // With no blank in the first 60 characters lastIndexOf gives -1, and the one long word stays
    // cut at 60.
    if (blank > 0)
        cut.truncate(blank);
    // "watch." then the dots would read "watch....".
    while (!cut.isEmpty() && cut.back().isPunct())
        cut.chop(1);
    return cut + QStringLiteral("...");
}

QString withCrLf(const QString& text)
{
    // CR LF stands first so that it counts as one break; with \r tried before it, "a\r\nb" would
    // come out with two.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QString result = text;
    return result.replace(lineBreak, QStringLiteral("\r\n"));
}

} // namespace

QString notesText(const NotesFile& notes)
{
    QString text;
    for (const NoteEntry& entry : notes.notes) {
        QStringList where;
        const QString part = entry.part.toString().trimmed();
        if (!part.isEmpty())
            where.append(part);
        if (!entry.page.isNull())
            where.append(QStringLiteral("page %1").arg(entry.page.toString()));
        const QString words = firstWords(entry.opening);
        if (!words.isEmpty())
            where.append(QStringLiteral("\"%1\"").arg(words));
        // A note with no part, page or opening still gets a heading, by its section ID.
        if (where.isEmpty())
            where.append(QStringLiteral("section %1").arg(entry.id));
        text += where.join(QStringLiteral(", ")) + QStringLiteral("\r\n");
        text += withCrLf(entry.note) + QStringLiteral("\r\n\r\n");
    }
    return text;
}

bool isTextExport(const QString& path)
{
    return path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive);
}

bool writeNotesExport(const QString& path, const NotesFile& notes, QString* error)
{
    // The reader's words are the owner's alone, wherever they are written.
    if (!isTextExport(path))
        return platform::writePrivateFile(path, notesFileBytes(notes), error);
    return platform::writeTextFile(path, notesText(notes), error, platform::FileAccess::OwnerOnly);
}

QString defaultExportName(const QDate& day)
{
    return QStringLiteral("velmarin-notes-%1.json").arg(day.toString(Qt::ISODate));
}

} // namespace annotations
