// SPDX-License-Identifier: GPL-3.0-or-later
#include "gotodialog.h"

#include "reading/leadingnumber.h"
#include "reading/pagenavigator.h"

#include "core/centerform.h"
#include "core/messages.h"
#include "core/openwindows.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/accessiblename.h"
#include "platform/desktop/deactivation.h"
#include "platform/desktop/platform.h"
#include "platform/desktop/twips.h"
#include "platform/desktop/windowfocus.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace reading {

GotoDialog::GotoDialog(ReadingContext context, PageNavigator& navigator, QWidget* parent)
    : QDialog(parent, FixedDialogFlags)
    , m_context(context)
    , m_navigator(navigator)
    , m_cmbPage(new QComboBox(this))
{
    setObjectName(QStringLiteral("frmGoto"));
    setWindowTitle(tr("Go to page..."));
    // Closing also deletes the dialog, so it must be created with new, and a plain pointer to it
    // must not be used after it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    platform::setFixedSizeTwips(this, {2580, 1230});

    m_cmbPage->setObjectName(QStringLiteral("cmbPage"));
    m_cmbPage->setEditable(true);
    // Without this, pressing Enter in the box would add the typed text to the list of pages.
    m_cmbPage->setInsertPolicy(QComboBox::NoInsert);
    // The number is taken as typed: a completion of "2" to "20" would go to
    // a page the reader never asked for.
    m_cmbPage->setCompleter(nullptr);
    // The box has no label: the dialog's caption says what it is for.
    platform::setAccessibleCaption(m_cmbPage, windowTitle());
    platform::setGeometryTwips(m_cmbPage, {630, 210, 1275, 315});

    const std::array<QString, 2> captions = {tr("&Go!"), tr("&Cancel")};
    const std::array<QRect, 2> places = {QRect(210, 735, 1065, 435), QRect(1365, 735, 1065, 435)};
    // The position in the arrays is the button's identity: 0 is Go and 1 is Cancel. The lambda
    // captures it by value and cmdGoto_Click() decides by it, so captions, places and handler must
    // keep the same order.
    for (int i = 0; i < 2; ++i) {
        m_cmdGoto[i] = new QPushButton(captions[i], this);
        m_cmdGoto[i]->setObjectName(QStringLiteral("cmdGoto(%1)").arg(i));
        // Buttons in a dialog are auto-default unless told otherwise, and Cancel would then take
        // over the default role on getting the focus. Go keeps it instead.
        m_cmdGoto[i]->setAutoDefault(false);
        platform::setGeometryTwips(m_cmdGoto[i], places[i]);
        connect(m_cmdGoto[i], &QPushButton::clicked, this, [this, i] { cmdGoto_Click(i); });
    }
    m_cmdGoto[0]->setDefault(true);

    // Load: centred, the pages 3 to 269, the first one selected.
    CenterForm(this, m_context.platform.desktop());
    for (int page = FirstPage; page <= LastPage; ++page)
        m_cmbPage->addItem(QString::number(page));
    // This puts the first page's number into the line edit, so it has to come before the selection
    // of that text.
    m_cmbPage->setCurrentIndex(0);
    // Selected, so that the reader's first key replaces it.
    m_cmbPage->lineEdit()->selectAll();

    platform::whenDeactivatedByOwnWindow(this, [this] { returnToFront(); });
    platform::setUpDesignedWindow(this);
}

void GotoDialog::cmdGoto_Click(int index)
{
    if (index == 1) {
        close();
        return;
    }
    // The text is read rather than the list index, because a typed number need not match the
    // selected item.
    const qint64 page = leadingNumber(m_cmbPage->currentText());
    // Both bounds are accepted: with pages 3 to 269, 2 and 270 are refused. After a refusal the
    // dialog stays open with the focus back in the box.
    if (page < FirstPage || page > LastPage) {
        showMessage(m_context.platform.messageBox(), this,
                    QStringLiteral("Please enter or choose a number between ") +
                        QString::number(FirstPage) + QStringLiteral(" and ") +
                        QString::number(LastPage));
        platform::giveFocus(m_cmbPage);
        return;
    }
    platform::Desktop& desktop = m_context.platform.desktop();
    // The flag and the busy pointer cover exactly the search. Both must be reset on the way out,
    // so an early return added in between would leave them set.
    m_context.flags.PageSearchActive = true;
    desktop.setBusyPointer(true);
    m_navigator.searchPage(page);
    desktop.setBusyPointer(false);
    m_context.flags.PageSearchActive = false;
    close();
}

void GotoDialog::returnToFront()
{
    m_context.platform.desktop().beep();
    platform::bringToFront(this);
}

} // namespace reading
