// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/book/recordset.h"
#include "reading/readingcontext.h"

#include <QDialog>

#include <vector>

class QGroupBox;
class QListWidget;
class QPushButton;

namespace search {

// The headers index: one line per section, with its page and the beginning
// of its text, from the page on screen onward, or the whole query result in
// query mode. Going to a line brings its section onto the page. While it is
// open it comes back to the front, with a beep, whenever another window of
// the program is activated.
class HeadersIndex : public QDialog {
    Q_OBJECT
public:
    // Loads the window: fills it from the main record set under the
    // hourglass.
    explicit HeadersIndex(reading::ReadingContext context);

    static constexpr int MaxLines = 500;

    static inline const QString DesignCaption = QStringLiteral("All Headers");
    static QString bookCaption(int lines);
    static QString queryCaption(int lines);

    // Fills the list, the section IDs and the caption from the main record
    // set, composing no page, and leaves the current record where it was.
    void SetupScreen();

    // Lists anew what the main record set holds now, as at opening: called
    // when a query or its end has replaced the sections it listed.
    void refill();

    // Goes to the section of the selected line, then closes. Nothing
    // happens without a selected line.
    void Go();

    // The ID of the section on each line.
    const std::vector<platform::RecordSet::Bookmark>& HeaderIDs() const { return m_HeaderIDs; }

private:
    void returnToFront();

    reading::ReadingContext m_context;
    QGroupBox* m_famHidden;
    QListWidget* m_lstAll;
    QPushButton* m_cmdOk;
    QPushButton* m_cmdAll;
    std::vector<platform::RecordSet::Bookmark> m_HeaderIDs;
};

// Opens the headers index of the main window, or brings the open one to
// the front.
HeadersIndex* showHeadersIndex(reading::ReadingContext context);

// Refills the open headers index of the main window, if there is one, so
// that it never lists sections the main record set no longer holds.
void refillOpenHeadersIndex(reading::ReadingContext context);

} // namespace search
