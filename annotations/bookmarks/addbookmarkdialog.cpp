// SPDX-License-Identifier: GPL-3.0-or-later
#include "addbookmarkdialog.h"

#include "annotations/bookmarks/bookmarkslots.h"
#include "reading/datacontrol.h"

#include "core/centerform.h"
#include "core/messages.h"
#include "core/openwindows.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/deactivation.h"
#include "platform/desktop/platform.h"
#include "platform/book/recordset.h"
#include "platform/desktop/twips.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace annotations {

// Shows a small dialog in which the reader describes the current section, and stores that
// description as a bookmark. showAddBookmark builds the dialog or reuses the open one; the
// constructor lays out the controls and names the section in the caption. A click goes through
// cmdAddBookMark_Click to close() or to addBookmark, which checks the input, fills a slot in the
// shared marks and then has the menu rebuilt. The record set is asked for afresh at each use, so
// the stored section can differ from the one in the caption.
AddBookmarkDialog::AddBookmarkDialog(BookmarkContext context)
    : QDialog(&context.reading.window, FixedDialogFlags)
    , m_context(std::move(context))
    , m_famAddBookMark(new platform::Frame(tr("Describe your bookmark"), this))
    , m_txtAddBookMark(new QLineEdit(m_famAddBookMark))
{
    setObjectName(QStringLiteral("frmAddBookMark"));
    // Closing frees the dialog, so the pointer showAddBookmark returns must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    platform::setFixedSizeTwips(this, SizeTwips);

    m_famAddBookMark->setObjectName(QStringLiteral("famAddBookMark"));
    platform::setGeometryTwips(m_famAddBookMark, {120, 90, 4500, 1335});
    m_txtAddBookMark->setObjectName(QStringLiteral("txtAddBookMark"));
    m_txtAddBookMark->setAccessibleName(m_famAddBookMark->title());
    platform::setGeometryTwips(m_txtAddBookMark, {150, 480, 4200, 315});

    const std::array<QString, 2> captions = {tr("&Ok"), tr("&Cancel")};
    for (int i = 0; i < 2; ++i) {
        m_cmdAddBookMark[i] = new QPushButton(captions[i], this);
        m_cmdAddBookMark[i]->setObjectName(QStringLiteral("cmdAddBookMark(%1)").arg(i));
        // With auto-default off, Enter goes to the default button even while "&Cancel" has the
        // focus.
        m_cmdAddBookMark[i]->setAutoDefault(false);
        // The tops are 210 and 720 twips; at 375 high, the buttons stand 135 apart.
        platform::setGeometryTwips(m_cmdAddBookMark[i], {4740, 210 + 510 * i, 1095, 375});
        connect(m_cmdAddBookMark[i], &QPushButton::clicked, this,
                [this, i] { cmdAddBookMark_Click(i); });
    }
    // Enter clicks "&Ok"; Esc rejects the dialog, which closes it like
    // "&Cancel".
    m_cmdAddBookMark[0]->setDefault(true);

    CenterForm(this, m_context.reading.platform.desktop());
    nameCurrentSection();
    m_txtAddBookMark->setFocus();
    platform::setUpDesignedWindow(this);
}

void AddBookmarkDialog::nameCurrentSection()
{
    // A field without a value (or no book open) adds nothing.
    const auto text = [this](QStringView field) {
        const platform::RecordSet* records = m_context.reading.datMain.Recordset();
        const QVariant value = records ? records->field(field) : QVariant();
        return value.isNull() ? QString() : value.toString().trimmed();
    };
    setWindowTitle(QStringLiteral("Add BookMark to Section: ") + text(u"roman") +
                   QStringLiteral(", page ") + text(u"page"));
}

void AddBookmarkDialog::cmdAddBookMark_Click(int index)
{
    if (index == 1)
        close();
    else
        addBookmark();
}

// The checks run before anything is written, and each one that fails returns with the dialog still
// open and the typed text kept.
void AddBookmarkDialog::addBookmark()
{
    platform::MessageBox& messages = m_context.reading.platform.messageBox();
    const QString description = m_txtAddBookMark->text();
    // Blanks alone would be stored as an empty description, which reads as a
    // free slot: the bookmark would vanish.
    if (isBlankDescription(description)) {
        showMessage(messages, this, EmptyDescriptionMessage);
        m_txtAddBookMark->setFocus();
        return;
    }
    const std::optional<int> slot = freeBookmarkSlot(m_context.marks);
    if (!slot) {
        showMessage(messages, this, NoFreeSlotMessage);
        return;
    }
    // The bookmark takes the section current now, which may have changed
    // since the dialog opened.
    const platform::RecordSet* records = m_context.reading.datMain.Recordset();
    if (!records || !records->hasCurrent())
        return;
    fillBookmark(m_context.marks, *slot, description, *records);
    // This follows the filling of the slot, since the menu is rebuilt from the slots.
    m_context.CreateMenu();
    close();
}

// Looks for an open dialog before building one. A reused dialog keeps its own context and whatever
// was typed in it; just its caption is renewed.
AddBookmarkDialog* showAddBookmark(BookmarkContext context)
{
    if (AddBookmarkDialog* open = findOpenDialog<AddBookmarkDialog>(context.reading.window)) {
        open->nameCurrentSection();
        platform::bringToFront(open);
        return open;
    }
    auto* dialog = new AddBookmarkDialog(std::move(context));
    platform::bringToFront(dialog);
    return dialog;
}

} // namespace annotations
