// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reading view with the note box and query mode, over a fixture book:
// what the main window holds of the search tools, without the main window.

#include "tests/annotations/sectionnotes/notesview.h"

#include "search/headersindex.h"
#include "search/querydialog.h"
#include "search/querymode.h"


struct SearchView {
    explicit SearchView(int paragraphsPerPage = 1)
        : notes(paragraphsPerPage)
    {
    }

    bool open(const QString& path,
              platform::BookDatabase::OpenMode mode = platform::BookDatabase::OpenMode::Normal)
    {
        return notes.open(path, mode);
    }

    // The open window of that kind, or nullptr.
    template <typename Window>
    Window* openWindow()
    {
        for (Window* w : notes.view.window.findChildren<Window*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                return w;
        return nullptr;
    }

    // "&Query": the dialog, shown.
    search::QueryDialog* showQuery()
    {
        mode.showDialog();
        return openWindow<search::QueryDialog>();
    }

    platform::RecordSet& records() { return notes.records(); }
    reading::ReadingContext context() { return notes.context(); }
    QStringList messages() { return notes.messages(); }
    ViewFlags& flags() { return notes.view.flags; }
    QWidget& window() { return notes.view.window; }

    NotesView notes;
    search::QueryMode mode{notes.context(), notes.view.txtFind};
};
