// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/notesinstep/journalfile.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace annotations {
namespace {

// Turns a journal in memory into bytes and back, and names the files such journals are kept in.
// Writing puts one compact JSON header line first, then a line for each record through recordLine;
// parsing settles the header before it hands the later lines to parseRecordLine. Both directions
// rest on the line feed as the separator, which works because JSON escapes a line feed inside a
// string.
const QLatin1String Format("velmarin-notes-journal");

} // namespace

QByteArray journalHeader(const QString& machine, const QString& name)
{
    const QJsonObject header{{QStringLiteral("format"), Format},
                             {QStringLiteral("version"), JournalFile::Version},
                             {QStringLiteral("machine"), machine},
                             {QStringLiteral("name"), name}};
    return QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray journalBytes(const JournalFile& journal)
{
    QByteArray bytes = journalHeader(journal.machine, journal.name);
    for (const JournalRecord& record : journal.records)
        bytes += recordLine(record);
    return bytes;
}

JournalRead parseJournal(const QByteArray& bytes, JournalFile* journal)
{
    const qsizetype headerEnd = bytes.indexOf('\n');
    if (headerEnd < 0)
        return JournalRead::NotAJournal;
    const QJsonObject header = QJsonDocument::fromJson(bytes.left(headerEnd)).object();
    if (header.value(QStringLiteral("format")).toString() != Format)
        return JournalRead::NotAJournal;
    // Tested before the machine is looked at, so that a later format is reported as such even if
    // its header differs. A missing version reads as 0 and is refused below.
    if (header.value(QStringLiteral("version")).toInt() > JournalFile::Version)
        return JournalRead::LaterVersion;
    // Filled aside and moved out at the end, so the caller's journal stays untouched when the
    // header is refused.
    JournalFile read;
    read.machine = header.value(QStringLiteral("machine")).toString();
    read.name = header.value(QStringLiteral("name")).toString();
    if (read.machine.isEmpty() || header.value(QStringLiteral("version")).toInt() < 1)
        return JournalRead::NotAJournal;
    qsizetype start = headerEnd + 1;
    while (start < bytes.size()) {
        const qsizetype end = bytes.indexOf('\n', start);
        if (end < 0)
            break;
        const QByteArrayView line(bytes.constData() + start, end - start);
        JournalRecord record;
        if (parseRecordLine(line, &record))
            read.records.push_back(std::move(record));
        else if (!line.trimmed().isEmpty())
            ++read.damagedLines;
        start = end + 1;
    }
    *journal = std::move(read);
    return JournalRead::Read;
}

QString journalFileName(const QString& name, const QString& machine)
{
    QString safe;
    for (const QChar c : name) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') ||
                           (c >= u'0' && c <= u'9') || c == u'.' || c == u'_' || c == u'-';
        // Works on UTF-16 units, so a character made of two units becomes two underscores.
        safe += plain ? c : QChar(u'_');
    }
    if (safe.isEmpty())
        safe = QStringLiteral("machine");
    // Only the name is cut, to 40 characters; the machine id stays whole and keeps machines with
    // the same name apart.
    return QStringLiteral("notes-%1-%2.jsonl").arg(safe.left(40), machine);
}

bool isJournalFileName(const QString& fileName)
{
    return fileName.startsWith(QLatin1String("notes-")) &&
           fileName.endsWith(QLatin1String(".jsonl"));
}

} // namespace annotations
