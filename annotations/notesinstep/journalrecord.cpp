// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/notesinstep/journalrecord.h"

#include "annotations/carriednotes/notesfile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace annotations {
namespace {

QJsonValue jsonOf(const QVariant& value)
{
    if (value.isNull())
        return QJsonValue::Null;
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return QJsonValue(value.toLongLong());
}

QVariant pageOf(const QJsonValue& value)
{
    return value.isDouble() ? QVariant(qint64(value.toDouble())) : QVariant();
}

QVariant partOf(const QJsonValue& value)
{
    return value.isString() ? QVariant(value.toString()) : QVariant();
}

bool isVersion(const QJsonValue& value)
{
    const QString text = value.toString();
    if (!value.isString() || text.size() > 64)
        return false;
    for (const QChar c : text) {
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

} // namespace

bool isEmptyNote(const QString& note)
{
    return note.isEmpty() || note == QStringLiteral(" ");
}

QByteArray versionOf(const std::optional<QString>& note)
{
    if (!note || isEmptyNote(*note))
        return {};
    return sha256Hex(note->toUtf8()).left(32);
}

QByteArray versionOf(const BookmarkValue& bookmark)
{
    if (bookmark.isEmpty())
        return {};
    const QJsonArray values{bookmark.text, bookmark.section, bookmark.page, bookmark.id};
    return sha256Hex(QJsonDocument(values).toJson(QJsonDocument::Compact)).left(32);
}

QByteArray bodySha256(QByteArrayView utf8)
{
    return sha256Hex(utf8);
}

QString JournalRecord::slotKey() const
{
    if (kind == Kind::Bookmark)
        return QStringLiteral("b:%1").arg(slot);
    return QStringLiteral("n:%1:%2").arg(section.id).arg(QString::fromLatin1(section.bodySha256));
}

QByteArray JournalRecord::version() const
{
    return kind == Kind::Bookmark ? versionOf(bookmark) : versionOf(note);
}

QByteArray recordLine(const JournalRecord& record)
{
    QJsonObject object{{QStringLiteral("machine"), record.machine},
                       {QStringLiteral("clock"), QString::number(record.clock)}};
    QJsonArray replaces;
    for (const QByteArray& version : record.replaces)
        replaces.append(QString::fromLatin1(version));
    object.insert(QStringLiteral("replaces"), replaces);
    if (record.kind == JournalRecord::Kind::Bookmark) {
        object.insert(QStringLiteral("bookmark"),
                      QJsonObject{{QStringLiteral("slot"), record.slot},
                                  {QStringLiteral("text"), record.bookmark.text},
                                  {QStringLiteral("section"), record.bookmark.section},
                                  {QStringLiteral("page"), record.bookmark.page},
                                  {QStringLiteral("id"), record.bookmark.id}});
    } else {
        QJsonObject section{{QStringLiteral("id"), QString::number(record.section.id)},
                            {QStringLiteral("page"), jsonOf(record.section.page)},
                            {QStringLiteral("part"), jsonOf(record.section.part)},
                            {QStringLiteral("body_sha256"),
                             QString::fromLatin1(record.section.bodySha256)}};
        if (record.section.body)
            section.insert(QStringLiteral("body"), *record.section.body);
        object.insert(QStringLiteral("section"), section);
        object.insert(QStringLiteral("note"),
                      record.note ? QJsonValue(*record.note) : QJsonValue(QJsonValue::Null));
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

bool parseRecordLine(QByteArrayView line, JournalRecord* record)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(line.toByteArray(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return false;
    const QJsonObject object = document.object();
    JournalRecord read;
    read.machine = object.value(QStringLiteral("machine")).toString();
    bool clockRead = false;
    read.clock = object.value(QStringLiteral("clock")).toString().toLongLong(&clockRead);
    if (read.machine.isEmpty() || !clockRead || read.clock <= 0)
        return false;
    const QJsonValue replaces = object.value(QStringLiteral("replaces"));
    if (!replaces.isArray())
        return false;
    for (const QJsonValue& version : replaces.toArray()) {
        if (!isVersion(version))
            return false;
        read.replaces.push_back(version.toString().toLatin1());
    }
    if (object.contains(QStringLiteral("bookmark"))) {
        const QJsonObject bookmark = object.value(QStringLiteral("bookmark")).toObject();
        read.kind = JournalRecord::Kind::Bookmark;
        read.slot = bookmark.value(QStringLiteral("slot")).toInt(-1);
        if (read.slot < 0 || read.slot > 8)
            return false;
        read.bookmark = {bookmark.value(QStringLiteral("text")).toString(),
                         bookmark.value(QStringLiteral("section")).toString(),
                         bookmark.value(QStringLiteral("page")).toString(),
                         bookmark.value(QStringLiteral("id")).toString()};
    } else {
        const QJsonValue sectionValue = object.value(QStringLiteral("section"));
        const QJsonValue note = object.value(QStringLiteral("note"));
        if (!sectionValue.isObject() || !(note.isString() || note.isNull()))
            return false;
        const QJsonObject section = sectionValue.toObject();
        bool idRead = false;
        read.section.id = section.value(QStringLiteral("id")).toString().toLongLong(&idRead);
        const QJsonValue sha = section.value(QStringLiteral("body_sha256"));
        if (!idRead || !isVersion(sha))
            return false;
        read.section.bodySha256 = sha.toString().toLatin1();
        read.section.page = pageOf(section.value(QStringLiteral("page")));
        read.section.part = partOf(section.value(QStringLiteral("part")));
        const QJsonValue body = section.value(QStringLiteral("body"));
        if (body.isString())
            read.section.body = body.toString();
        if (note.isString())
            read.note = note.toString();
    }
    *record = std::move(read);
    return true;
}

} // namespace annotations
