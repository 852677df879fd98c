// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>
class NotesJournalTest : public QObject {
    Q_OBJECT
};
QTEST_GUILESS_MAIN(NotesJournalTest)
#include "notesjournal_test.moc"
