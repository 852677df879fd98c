// SPDX-License-Identifier: GPL-3.0-or-later
#include "noterecoveryfile.h"

#include "replacefile.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

namespace platform {
namespace {

// Stores one unsaved note as a JSON object under these three keys and reads it back. write makes
// the folder and replaces the file; read checks every field before it fills the note, so the
// caller gets a whole note or an untouched one. A file that reads as Damaged can be put out of the
// way with moveAside. If a key is changed, files written under the old one read as Damaged.
const QString SectionKey = QStringLiteral("section");
const QString TextKey = QStringLiteral("text");
const QString BookNoteKey = QStringLiteral("bookNote");

} // namespace

NoteRecoveryFile::NoteRecoveryFile(QString path)
    : m_path(std::move(path))
{
}

QString NoteRecoveryFile::defaultPath(const QString& userDataRoot)
{
    if (userDataRoot.isEmpty())
        return {};
    return userDataRoot + QStringLiteral("/morvak/unsaved-note.json");
}

bool NoteRecoveryFile::write(const UnsavedNote& note, QString* error) const
{
    // With no path there is nowhere to keep the note, and that counts as success, with no reason
    // set.
    if (m_path.isEmpty())
        return true;
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };
    // The section ID goes as text: a JSON number is a double and would round
    // an ID beyond 2^53.
    const QJsonObject object{
        {SectionKey, QString::number(note.sectionId)},
        {TextKey, note.text},
        {BookNoteKey, note.bookNote.isNull() ? QJsonValue() : QJsonValue(note.bookNote.toString())}};
    const QByteArray bytes = QJsonDocument(object).toJson();
    // The note's text in the clear: the file and the folders made for it
    // are the reader's alone.
    QString reason;
    if (!makePrivateFolder(QFileInfo(m_path).absolutePath(), &reason))
        return fail(reason);
    return replaceFile(m_path, bytes, error, FileAccess::OwnerOnly);
}

NoteRecoveryFile::State NoteRecoveryFile::read(UnsavedNote* note) const
{
    if (m_path.isEmpty() || !QFileInfo(m_path).isFile())
        return State::Absent;
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return State::Damaged;
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    const QJsonObject object = document.object();
    bool idIsNumber = false;
    // A section stored as a JSON number gives an empty string here and fails the conversion. As
    // text, 9007199254740993 comes back exact, where a double would give 9007199254740992.
    const qint64 id = object.value(SectionKey).toString().toLongLong(&idIsNumber);
    const QJsonValue bookNote = object.value(BookNoteKey);
    // A missing bookNote is undefined, neither string nor null, and so counts as damage; a null
    // one is valid and becomes a null QVariant.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !idIsNumber ||
        !object.value(TextKey).isString() || !(bookNote.isString() || bookNote.isNull()))
        return State::Damaged;
    *note = {id, object.value(TextKey).toString(),
             bookNote.isNull() ? QVariant() : QVariant(bookNote.toString())};
    return State::Read;
}

void NoteRecoveryFile::remove() const
{
    if (!m_path.isEmpty())
        QFile::remove(m_path);
}

QString NoteRecoveryFile::moveAside() const
{
    const QString aside = damagedCopyPath(m_path);
    // QFile::rename does not write over an existing file: if the name is taken by now, the move
    // fails, the file stays where it was and the result is empty.
    return !aside.isEmpty() && QFile::rename(m_path, aside) ? aside : QString();
}

} // namespace platform
