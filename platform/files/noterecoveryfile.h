// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

namespace platform {

// A note the reader was typing, as last written to the recovery file.
struct UnsavedNote {
    qint64 sectionId = 0;
    QString text;
    QVariant bookNote; // the section's note as the book had it (null for NULL)
};

// The small file that keeps a note being typed until it is stored, so that a
// crash, a kill or a power cut between two moves loses nothing. Each write
// replaces the whole file atomically. A file with an empty path does nothing
// and reads as absent.
class NoteRecoveryFile {
public:
    explicit NoteRecoveryFile(QString path);

    // <per-user data folder>/morvak/unsaved-note.json, or "" when the user
    // data folder maps to no path.
    static QString defaultPath(const QString& userDataRoot);

    const QString& path() const { return m_path; }

    // False, with the reason, when the file could not be written.
    bool write(const UnsavedNote& note, QString* error = nullptr) const;

    enum class State { Absent, Read, Damaged };
    State read(UnsavedNote* note) const;

    void remove() const;
    // Renames a file that cannot be used to a free name beside it, so that it
    // is neither read again nor lost; returns the new path ("" on failure).
    QString moveAside() const;

private:
    QString m_path;
};

} // namespace platform
