// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reading view with the note box bound and the find tool wired to its
// own find box, option buttons and buttons, over a fixture book: what the
// main window holds of the find, without the main window.

#include "tests/annotations/sectionnotes/notesview.h"

#include "search/findtool.h"

#include <QPushButton>
#include <QRadioButton>

struct FindView {
    explicit FindView(int paragraphsPerPage = 3)
        : notes(paragraphsPerPage)
    {
        optFind[search::FindTool::AnyPart]->setChecked(true);
    }

    bool open(const QString& path) { return notes.open(path); }

    void setWholeWord(bool wholeWord)
    {
        optFind[wholeWord ? search::FindTool::WholeWord : search::FindTool::AnyPart]->setChecked(
            true);
    }
    void click(int button) { cmdFind[std::size_t(button)]->click(); }

    platform::RecordSet& records() { return notes.records(); }
    ReadingView& view() { return notes.view; }
    platform::TextBox& txtMain() { return notes.view.txtMain; }
    QLineEdit& txtFind() { return notes.view.txtFind; }
    QStringList messages() { return notes.messages(); }

    NotesView notes;
    std::array<QRadioButton*, 2> optFind = {new QRadioButton(&notes.view.window),
                                            new QRadioButton(&notes.view.window)};
    std::array<QPushButton*, 4> cmdFind = {
        new QPushButton(&notes.view.window), new QPushButton(&notes.view.window),
        new QPushButton(&notes.view.window), new QPushButton(&notes.view.window)};
    search::FindTool* tool = new search::FindTool(notes.context(), notes.view.txtMain,
                                                  {notes.view.txtFind, optFind, cmdFind});
};
