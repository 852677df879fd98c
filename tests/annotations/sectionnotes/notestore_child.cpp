// SPDX-License-Identifier: GPL-3.0-or-later
// Stores a note on every step of an endless run of moves through a book,
// printing "<step> <section ID>" once the move that stored that step's note
// has returned. A test kills it at some moment and checks the book.
//
// Usage: notestore_child <book file> <round>

#include "notescript.h"

#include "platform/book/bookdatabase.h"
#include "platform/book/recordset.h"

#include <cstdio>
#include <cstdlib>

using platform::Criterion;
using platform::RecordSet;

namespace {

// A note box that the script types into.
class ScriptedNoteEditor : public platform::NoteEditor {
public:
    void showNote(const QString& note) override
    {
        m_text = note;
        m_edited = false;
    }
    bool isNoteEdited() const override { return m_edited; }
    QString editedNote() const override { return m_text; }
    void noteStored() override { m_edited = false; }

    void type(const QString& text)
    {
        m_text = text;
        m_edited = true;
    }

private:
    QString m_text;
    bool m_edited = false;
};

// Moves on to the following section, wrapping at the end, by a move, a
// bookmark or a find in turn: each kind stores the note on its own path.
bool moveOn(RecordSet& records, int step)
{
    const qint64 nextId = records.id() % notescript::SectionCount + 1;
    switch (step % 3) {
    case 0:
        if (!records.moveNext())
            return false;
        return !records.eof() || records.moveFirst();
    case 1: return records.setBookmark(nextId);
    default: return records.findFirst(Criterion::idEquals(nextId));
    }
}

void say(const char* line)
{
    std::fputs(line, stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: notestore_child <book file> <round>\n", stderr);
        return 2;
    }
    const int round = std::atoi(argv[2]);
    platform::BookOpenError error;
    const auto book = platform::BookDatabase::open(QString::fromLocal8Bit(argv[1]), &error);
    if (!book || book->isReadOnly()) {
        std::fprintf(stderr, "cannot open the book for writing: %s\n", qPrintable(error.reason));
        return 3;
    }

    RecordSet records(book);
    ScriptedNoteEditor editor;
    records.bindNote(&editor);
    records.setNoteWriteFailedHandler([](const QString& reason) {
        std::fprintf(stderr, "store failed: %s\n", qPrintable(reason));
        std::exit(4);
    });
    records.refresh();
    say("ready\n");

    for (int step = 0;; ++step) {
        const qint64 left = records.id();
        editor.type(notescript::noteText(round, step));
        if (!moveOn(records, step))
            return 5;
        char line[64];
        std::snprintf(line, sizeof line, "%d %lld\n", step, static_cast<long long>(left));
        say(line);
    }
}
