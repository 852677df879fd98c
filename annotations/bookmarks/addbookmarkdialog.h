// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/bookmarks/bookmarkcontext.h"

#include <QDialog>

#include <array>

class QGroupBox;
class QLineEdit;
class QPushButton;

namespace annotations {

// The add dialog: the reader describes the section at the top of the page,
// and "&Ok" puts it in the first free bookmark slot.
class AddBookmarkDialog : public QDialog {
    Q_OBJECT
public:
    explicit AddBookmarkDialog(BookmarkContext context);

    static constexpr QSize SizeTwips{5970, 1545};

    static inline const QString EmptyDescriptionMessage =
        QStringLiteral("Please enter a description for this section's bookmark.");
    static inline const QString NoFreeSlotMessage =
        QStringLiteral("There are no more free spaces for your bookmarks. Use the BOOKMARK menu "
                       "to delete one.");

    // Names the current record in the caption.
    void nameCurrentSection();

    // "&Ok" (0) and "&Cancel" (1).
    void cmdAddBookMark_Click(int index);

private:
    void addBookmark();

    BookmarkContext m_context;
    QGroupBox* m_famAddBookMark;
    QLineEdit* m_txtAddBookMark;
    std::array<QPushButton*, 2> m_cmdAddBookMark;
};

// "&Add Bookmark": shows the add dialog, or brings the open one to the front
// naming the section now current.
AddBookmarkDialog* showAddBookmark(BookmarkContext context);

} // namespace annotations
