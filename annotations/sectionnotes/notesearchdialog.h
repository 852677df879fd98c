// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reading/readingcontext.h"

#include "platform/book/recordset.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace platform {
class TextBox;
}

namespace annotations {

// The note search window: finds the sections whose note contains a text,
// without regard to case, brings the found section onto the page and
// selects the text in its note. It stays open so that the search can step
// on, at the top right corner of the screen.
class NoteSearchDialog : public QDialog {
    Q_OBJECT
public:
    NoteSearchDialog(reading::ReadingContext context, platform::TextBox& txtNote);

    // Button indices of the control array cmdNoteSearch.
    enum Button { FindFirst = 0, Close = 1, FindNext = 2, FindPrevious = 3 };

    static constexpr QSize SizeTwips{4530, 990};

    static inline const QString EmptyTextMessage =
        QStringLiteral("Please enter text to search for.");
    static inline const QString NoMoreNotesMessage =
        QStringLiteral("No more notes contain the text: ");
    static inline const QString ErrorMessage = QStringLiteral("Error in Note Search: ");

    void cmdNoteSearch_Click(int index);

private:
    // Finds the next section whose note contains `text` in the direction of
    // the button, shows it and selects the text in its note. Reports no
    // match itself; returns the description of what failed, or "".
    QString findNote(int index, const QString& text);
    void selectInNote(const QString& text);

    reading::ReadingContext m_context;
    platform::TextBox& m_txtNote;
    QLabel* m_lblNoteSearch;
    QLineEdit* m_txtNoteSearch;
    std::array<QPushButton*, 4> m_cmdNoteSearch;
};

// Tools > "&Find Your Note...": shows the note search window of the main
// window, creating it when none is open, and brings it to the front.
NoteSearchDialog* showNoteSearch(reading::ReadingContext context, platform::TextBox& txtNote);

} // namespace annotations
