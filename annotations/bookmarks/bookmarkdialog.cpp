// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookmarkdialog.h"

#include "annotations/bookmarks/elidedlabel.h"

#include "core/centerform.h"
#include "core/displaystyle.h"
#include "core/messages.h"
#include "core/openwindows.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/deactivation.h"
#include "platform/desktop/platform.h"
#include "platform/desktop/rgbvalue.h"
#include "platform/desktop/twips.h"

#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace annotations {
namespace {

// Lets the reader edit or clear the stored bookmarks in a dialog of fixed rows. The constructor
// copies the slots as they stand, builds the controls for all rows and then has fillRows load and
// show those that are listed. Edits and clearing touch the controls alone; the shared slots change
// when "&Ok" hands the rows, together with the copy from the opening, to packBookmarks, after
// which the menu is rebuilt. showBookmarks is the way in, and keeps to a dialog that is already
// open.
constexpr qint32 FrameColor = 0xC0C0C0;   // light grey
constexpr qint32 FrameTextColor = 0x000000; // black, the text the grey was chosen for
// Dark red: pure red on the grey would be read at 2.2:1, this at 4.9:1.
constexpr qint32 SectionColor = 0x000099;
constexpr int FirstRowTop = 525;
constexpr int RowPitch = 420;
constexpr int LabelDrop = 45; // a row's labels sit this much below its text box

// One column of the rows, in twips from the frame's left edge. Section spans 105 to 905, Page 945
// to 1645 and Description 1680 to 6580, which leaves room for the clear button from 6720 to 7410
// in a frame 7500 wide.
struct Column {
    const char* heading;
    int left;
    int width;
};
constexpr Column SectionColumn{QT_TR_NOOP("Section"), 105, 800};
constexpr Column PageColumn{QT_TR_NOOP("Page"), 945, 700};
constexpr Column DescriptionColumn{QT_TR_NOOP("Description:"), 1680, 4900};
constexpr QRect ClearPlace{6720, 0, 690, 315}; // top set per row

// Row 0 starts at 525 and row 8 at 525 + 8 * 420 = 3885; its text box, 315 high, ends at 4200,
// inside the frame's 4320.
int rowTop(int row)
{
    return FirstRowTop + RowPitch * row;
}

} // namespace

// m_atOpening is a copy while m_context.marks refers to the live slots, so the two can be compared
// later to find slots filled while the dialog was open.
BookmarkDialog::BookmarkDialog(BookmarkContext context)
    : QDialog(&context.reading.window, FixedDialogFlags)
    , m_context(std::move(context))
    , m_atOpening(m_context.marks)
{
    setObjectName(QStringLiteral("frmBookMark"));
    setWindowTitle(tr("Bookmarks"));
    setAttribute(Qt::WA_DeleteOnClose);
    platform::setFixedSizeTwips(this, SizeTwips);

    auto* frame = new platform::Frame(tr("Edit/Remove your bookmark"), this);
    frame->setObjectName(QStringLiteral("famBookMark"));
    platform::setGeometryTwips(frame, {120, 90, 7500, 4320});
    // A child widget does not paint its palette's Window colour by itself; without this the grey
    // would not show.
    frame->setAutoFillBackground(true);
    QPalette palette = frame->palette();
    // The grey takes its text colour with it: a dark theme's light text on
    // the grey would hardly show.
    palette.setColor(QPalette::Window, platform::colorFromRgbValue(FrameColor));
    palette.setColor(QPalette::WindowText, platform::colorFromRgbValue(FrameTextColor));
    frame->setPalette(palette);
    buildRows(frame);

    const std::array<QString, 2> captions = {tr("&Cancel"), tr("&Ok")};
    const std::array<int, 2> lefts = {6450, 5280};
    // "&Ok" stands first in the tab order, left of "&Cancel".
    for (const int i : {1, 0}) {
        auto* button = new QPushButton(captions[i], this);
        button->setObjectName(QStringLiteral("cmdBookmark(%1)").arg(i));
        button->setAutoDefault(false);
        button->setDefault(i == 1);
        platform::setGeometryTwips(button, {lefts[i], 4560, 1095, 375});
        connect(button, &QPushButton::clicked, this, [this, i] { cmdBookmark_Click(i); });
    }

    CenterForm(this, m_context.reading.platform.desktop());
    fillRows();
    platform::setUpDesignedWindow(this);
}

// Makes the controls of all nine rows, used or not, so that the other methods can index them
// without null checks; fillRows decides which are seen.
void BookmarkDialog::buildRows(QWidget* frame)
{
    const std::array<Column, 3> columns = {SectionColumn, PageColumn, DescriptionColumn};
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& column = columns[i];
        auto* heading = new QLabel(tr(column.heading), frame);
        heading->setObjectName(QStringLiteral("lblHeading(%1)").arg(i));
        platform::setGeometryTwips(heading, {column.left, 285, column.width, 210});
    }
    for (int k = 0; k < BookmarkCount; ++k) {
        const int top = rowTop(k);
        m_lblSection[k] = new ElidedLabel(frame);
        m_lblSection[k]->setObjectName(QStringLiteral("lblSection(%1)").arg(k));
        styleLabel(*m_lblSection[k], QStringLiteral("MS Sans Serif"), 8.25, SectionColor);
        // Taken after styleLabel, so that bold is added to the font set there.
        QFont bold = m_lblSection[k]->font();
        bold.setBold(true);
        m_lblSection[k]->setFont(bold);
        platform::setGeometryTwips(m_lblSection[k],
                                   {SectionColumn.left, top + LabelDrop, SectionColumn.width, 255});

        m_Label1[k] = new QLabel(frame);
        m_Label1[k]->setObjectName(QStringLiteral("Label1(%1)").arg(k));
        platform::setGeometryTwips(m_Label1[k],
                                   {PageColumn.left, top + LabelDrop, PageColumn.width, 255});

        m_txtBookmark[k] = new QLineEdit(frame);
        m_txtBookmark[k]->setObjectName(QStringLiteral("txtBookmark(%1)").arg(k));
        platform::setGeometryTwips(m_txtBookmark[k],
                                   {DescriptionColumn.left, top, DescriptionColumn.width, 315});

        m_cmdClear[k] = new QPushButton(tr("Clear"), frame);
        m_cmdClear[k]->setObjectName(QStringLiteral("cmdClear(%1)").arg(k));
        m_cmdClear[k]->setAutoDefault(false);
        platform::setGeometryTwips(m_cmdClear[k], ClearPlace.translated(0, top));
        connect(m_cmdClear[k], &QPushButton::clicked, this, [this, k] { cmdClear_Click(k); });
    }
    // These labels are never shown: they carry each row's ID text from fillRows to
    // cmdBookmark_Click.
    for (int k = 0; k < IdLabelCount; ++k) {
        m_txtID[k] = new QLabel(frame);
        m_txtID[k]->setObjectName(QStringLiteral("txtID(%1)").arg(k));
        m_txtID[k]->hide();
    }
}

// Needs the controls from buildRows. A slot that is not listed leaves its row hidden and empty,
// and packBookmarks drops a row with an empty description.
void BookmarkDialog::fillRows()
{
    const Bookmarks& marks = m_context.marks;
    for (int k = 0; k < BookmarkCount; ++k) {
        const bool listed = isListedBookmark(marks, k);
        if (listed) {
            m_txtBookmark[k]->setText(marks.BookMarkText[k]);
            m_lblSection[k]->setText(marks.BookMarkSection[k]);
            m_Label1[k]->setText(marks.BookMarkPage[k]);
            m_txtID[k]->setText(marks.BookMarkID[k]);
            m_hasRows = true;
        }
        describeRow(k);
        for (QWidget* control :
             {static_cast<QWidget*>(m_txtBookmark[k]), static_cast<QWidget*>(m_lblSection[k]),
              static_cast<QWidget*>(m_Label1[k]), static_cast<QWidget*>(m_cmdClear[k])})
            control->setVisible(listed);
    }
}

// Reads the labels, so it must run after they change: "IV" and "12" give "IV, page 12", and a
// cleared row gets an empty description in place of its old one.
void BookmarkDialog::describeRow(int row)
{
    // A screen reader names the row's section and page with its controls.
    QString where;
    if (!m_lblSection[row]->text().isEmpty() || !m_Label1[row]->text().isEmpty())
        where = tr("%1, page %2").arg(m_lblSection[row]->text().trimmed(), m_Label1[row]->text());
    m_txtBookmark[row]->setAccessibleName(tr("Description"));
    m_txtBookmark[row]->setAccessibleDescription(where);
    m_cmdClear[row]->setAccessibleDescription(where);
}

// Empties the row on screen without moving the rows below it up. The slot itself stays as it is
// until "&Ok", so "&Cancel" still brings the bookmark back.
void BookmarkDialog::cmdClear_Click(int row)
{
    m_txtBookmark[row]->clear();
    m_txtBookmark[row]->hide();
    m_cmdClear[row]->hide();
    // Not clear(), which belongs to QLabel and would leave the old section in the tool tip.
    m_lblSection[row]->setText(QString());
    m_Label1[row]->clear();
    m_txtID[row]->clear();
    describeRow(row);
}

void BookmarkDialog::cmdBookmark_Click(int index)
{
    if (index == 1) {
        std::array<BookmarkRow, BookmarkCount> rows;
        for (int k = 0; k < BookmarkCount; ++k)
            rows[k] = {m_txtBookmark[k]->text(), m_lblSection[k]->text(), m_Label1[k]->text(),
                       m_txtID[k]->text()};
        packBookmarks(m_context.marks, m_atOpening, rows);
        m_context.CreateMenu();
    }
    close();
}

// QDialog would reject the dialog on a plain Esc, so that key stops here; other keys, such as
// Enter for the default button, go on to it.
void BookmarkDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

BookmarkDialog* showBookmarks(BookmarkContext context)
{
    if (BookmarkDialog* open = findOpenDialog<BookmarkDialog>(context.reading.window)) {
        platform::bringToFront(open);
        return open;
    }
    // Fetched now because the next line moves the context away.
    platform::MessageBox& messages = context.reading.platform.messageBox();
    auto* dialog = new BookmarkDialog(std::move(context));
    platform::bringToFront(dialog);
    if (!dialog->hasRows())
        showMessage(messages, dialog, BookmarkDialog::NoBookmarksMessage);
    return dialog;
}

} // namespace annotations
