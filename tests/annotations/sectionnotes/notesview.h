// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reading view with the note box bound, over a fixture book: what the
// main window holds of the notes, without the main window.

#include "tests/reading/readingview.h"

#include "annotations/sectionnotes/notebox.h"
#include "platform/book/bookdatabase.h"

struct NotesView {
    explicit NotesView(int paragraphsPerPage = 3)
        : view(paragraphsPerPage)
    {
    }

    // Opens the book, binds the note box and composes the first page.
    bool open(const QString& path,
              platform::BookDatabase::OpenMode mode = platform::BookDatabase::OpenMode::Normal)
    {
        auto database = platform::BookDatabase::open(path, nullptr, mode);
        if (!database)
            return false;
        view.datMain.setDatabaseName(path);
        view.datMain.open(std::move(database));
        noteBox.bind();
        records().setRepositionHandler([this] { view.navigator.onReposition(); });
        records().refresh();
        return true;
    }

    platform::RecordSet& records() { return view.records(); }
    reading::ReadingContext context() { return view.context(); }
    QStringList messages() { return view.platform.messageBox().texts(); }

    ReadingView view;
    platform::TextBox txtNote{&view.window};
    annotations::NoteBox noteBox{view.context(), txtNote};
};
