// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/bookmarks/bookmarkcontext.h"
#include "annotations/bookmarks/bookmarkslots.h"

#include <QDialog>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace annotations {

class ElidedLabel;

// The bookmarks dialog: one row per bookmark, whose description the reader
// edits or clears; "&Ok" writes the rows back, packed from the first slot.
class BookmarkDialog : public QDialog {
    Q_OBJECT
public:
    explicit BookmarkDialog(BookmarkContext context);

    static constexpr QSize SizeTwips{7740, 5130};
    // The hidden ID labels; only the first nine are used.
    static constexpr int IdLabelCount = 12;

    static inline const QString NoBookmarksMessage =
        QStringLiteral(" There are no Bookmarks to edit/remove. Please add at least one.");

    // Whether any row was filled when the dialog opened.
    bool hasRows() const { return m_hasRows; }

    void cmdClear_Click(int row);
    // "&Cancel" (0) and "&Ok" (1).
    void cmdBookmark_Click(int index);

protected:
    // Esc does nothing here: the cancel button is not bound to it.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildRows(QWidget* frame);
    void fillRows();
    void describeRow(int row);

    BookmarkContext m_context;
    Bookmarks m_atOpening;
    bool m_hasRows = false;
    std::array<ElidedLabel*, BookmarkCount> m_lblSection;
    std::array<QLabel*, BookmarkCount> m_Label1;
    std::array<QLineEdit*, BookmarkCount> m_txtBookmark;
    std::array<QPushButton*, BookmarkCount> m_cmdClear;
    std::array<QLabel*, IdLabelCount> m_txtID;
};

// "&Edit/Remove BookMarks": shows the bookmarks dialog, telling the reader
// when there is nothing to edit, or brings the open one to the front as it
// stands.
BookmarkDialog* showBookmarks(BookmarkContext context);

} // namespace annotations
