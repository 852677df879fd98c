// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reading/readingcontext.h"

#include "platform/files/noterecoveryfile.h"
#include "platform/book/emptynote.h"
#include "platform/book/recordset.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <optional>

namespace platform {
class TextBox;
}

namespace reading {
class DataControl;
}

namespace annotations {

// Binds the note box txtNote to the note field of the main record set: the
// box shows the current record's note, and the record set stores an edited
// note in the record it leaves before every move. An empty box gets the
// program's empty note, a single blank, when it loses the focus or the mouse
// moves over it. A note that cannot be stored stays in the box, and the
// reader is told once.
//
// Another program may store notes in the book while the window is open (an
// import, a merge of notes kept in step): the box looks again at every
// move, when the program comes to the front, and every few seconds while it
// is there, and shows a note that changed unless the reader is editing it.
//
// While the reader types, the text is also kept outside the widget and, a
// second after the last key, in the recovery file, so that neither a lost
// display nor a crash loses it; the file goes once the note is stored.
//
// The binding is a child of the note box, so it ends with the box and never
// leaves the record set holding a box that is gone.
class NoteBox : public QObject, public platform::NoteEditor {
    Q_OBJECT
public:
    // Gives the box its design text until bind() shows the first note.
    NoteBox(reading::ReadingContext context, platform::TextBox& txtNote);
    ~NoteBox() override;

    static inline const QString DesignText = QStringLiteral("Enter Your Note Here\r\n");
    static inline const QString EmptyNote = platform::EmptyNote;
    static inline const QString StoreFailedMessage =
        QStringLiteral("Your note could not be stored in the book.");

    // Binds to the main record set once the book is open: the box shows the
    // current note at once, and is read-only when the book is. Does nothing
    // before the book is open.
    void bind();

    // Stores an edit still pending in the box (the window closing). On a
    // failure the reader is told, the note stays in the box and the result
    // is false, so the caller can keep the window open.
    bool storePendingNote();
    // The same, telling no one of a failure: for the program ending on a
    // signal, when no one may be there to read a message.
    bool storePendingNoteQuietly();
    // Stores the pending edit from the text held outside the widget, telling
    // no one and touching no widget: for the process's last moments, when the
    // display is gone. True when there was nothing to store or it was stored;
    // otherwise the edit goes to the recovery file at once.
    bool storeHeldNote();

    // Writes the edit that could not be stored to the recovery file now,
    // without waiting for the pause after the last key: the window is about
    // to close with it. True when the file holds it (the next start offers
    // to store it).
    bool keepInRecoveryFile();

    // How long after the last key the recovery file is written.
    static constexpr int RecoveryDelayMs = 800;
    // How often the book is looked at for other writers' notes while the
    // program is in front.
    static constexpr int LookAgainMs = 2000;
    const platform::NoteRecoveryFile& recoveryFile() const { return m_recovery; }

    // platform::NoteEditor
    void showNote(const QString& note) override;
    bool isNoteEdited() const override;
    QString editedNote() const override;
    void noteStored() override;

signals:
    // An edit has been stored in the section with that ID.
    void noteStoredIn(qint64 sectionId, const QString& note);

private:
    void applyBlankRule();
    void lookForOtherWriters();
    void holdEdit();
    bool writeRecoveryFile();
    void reportStoreFailure(const QString& reason);
    void reportStoreFailures(platform::RecordSet& records);
    // The record set bound by bind(), or nullptr.
    platform::RecordSet* boundRecords() const;

    reading::ReadingContext m_context;
    platform::TextBox& m_txtNote;
    // The data control may go before the box does; it is then not unbound.
    QPointer<reading::DataControl> m_datMain;
    bool m_bound = false;
    bool m_readOnly = false;
    // The edit whose failed store the reader has been told about, so the
    // moves that keep failing on it do not repeat the message.
    std::optional<QString> m_reportedEdit;
    // The pending edit, kept as the reader types it.
    std::optional<QString> m_heldEdit;
    // Set for the last moments of the process: the edit is then read from
    // m_heldEdit only.
    bool m_widgetsGone = false;
    platform::NoteRecoveryFile m_recovery;
    QTimer m_recoveryTimer;
    QTimer m_lookAgain;
};

} // namespace annotations
