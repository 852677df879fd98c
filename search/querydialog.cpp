// SPDX-License-Identifier: GPL-3.0-or-later
#include "querydialog.h"

#include "search/headersindex.h"
#include "search/querymode.h"

#include "core/centerform.h"
#include "core/messages.h"
#include "core/openwindows.h"
#include "platform/desktop/accessiblename.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/deactivation.h"
#include "platform/desktop/platform.h"
#include "platform/book/recordset.h"
#include "platform/desktop/twips.h"
#include "reading/datacontrol.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

namespace search {
namespace {

using Join = platform::BodyQuery::Join;

constexpr int textRowTop(int k)
{
    return k == 0 ? 675 : 1050 + 420 * (k - 1);
}

struct ButtonDesign {
    const char* caption;
    int left; // twips; every button is at top 3570, 1095 x 375
};

// Indexed by the control array's index.
const std::array<ButtonDesign, 3> Buttons = {{
    {QT_TR_NOOP("&OK"), 2415},
    {QT_TR_NOOP("Clear &Form"), 3570},
    {QT_TR_NOOP("&Cancel"), 4725},
}};

} // namespace

QueryDialog::QueryDialog(QueryMode& mode)
    : QDialog(&mode.context().window, NoCloseBoxDialogFlags)
    , m_mode(mode)
    , m_famQuery(new platform::Frame(tr("Enter text(s) to search for"), this))
    , m_chkHeader(new QCheckBox(tr("View results in a header index (Like a list)"), m_famQuery))
{
    setObjectName(QStringLiteral("frmQuery"));
    setWindowTitle(tr("Query to view only certain paragraphs"));
    setAttribute(Qt::WA_DeleteOnClose);
    platform::setFixedSizeTwips(this, {6180, 4155});

    m_famQuery->setObjectName(QStringLiteral("famQuery"));
    platform::setGeometryTwips(m_famQuery, {0, 0, 6135, 4110});
    m_chkHeader->setObjectName(QStringLiteral("chkHeader"));
    platform::setGeometryTwips(m_chkHeader, {1155, 315, 3375, 225});

    // Rows in screen order, each connective before its text, for the tab
    // order.
    for (int k = 0; k < QueryBoxes; ++k) {
        if (k > 0) {
            auto* join = new QComboBox(m_famQuery);
            join->setObjectName(QStringLiteral("cboAndOr(%1)").arg(k - 1));
            join->addItems({QStringLiteral("AND"), QStringLiteral("OR")});
            platform::setAccessibleCaption(join, tr("Join of text %1").arg(k + 1));
            platform::setGeometryTwips(join, {210, 1050 + 420 * (k - 1), 855, 315});
            m_cboAndOr[k - 1] = join;
        }
        auto* text = new QLineEdit(m_famQuery);
        text->setObjectName(QStringLiteral("txtQuery(%1)").arg(k));
        text->setAccessibleName(tr("Text %1 to search for").arg(k + 1));
        platform::setGeometryTwips(text, {1155, textRowTop(k), 4695, 285});
        text->installEventFilter(this);
        m_txtQuery[k] = text;
    }
    for (int i = 0; i < int(Buttons.size()); ++i) {
        auto* button = new QPushButton(tr(Buttons[i].caption), m_famQuery);
        button->setObjectName(QStringLiteral("cmdQuery(%1)").arg(i));
        // Enter always clicks "&OK", wherever the focus is.
        button->setAutoDefault(false);
        platform::setGeometryTwips(button, {Buttons[i].left, 3570, 1095, 375});
        connect(button, &QPushButton::clicked, this, [this, i] { cmdQuery_Click(i); });
        m_cmdQuery[i] = button;
    }
    m_cmdQuery[Ok]->setDefault(true);
    // Esc rejects the dialog, which closes it like "&Cancel".

    // Load: centred, every connective on AND, the texts of the last opening.
    CenterForm(this, m_mode.context().platform.desktop());
    setConnectives(Join::And);
    for (int k = 0; k < QueryBoxes; ++k)
        m_txtQuery[k]->setText(m_mode.queryTexts()[k]);
    // The reader types the first text at once.
    m_txtQuery[0]->setFocus();

    platform::whenDeactivatedByOwnWindow(this, [this] { returnToFront(); });
    platform::setUpDesignedWindow(this);
}

void QueryDialog::cmdQuery_Click(int index)
{
    switch (index) {
    case Ok: DisplaySQLResults(); break;
    case ClearForm:
        for (QLineEdit* text : m_txtQuery)
            text->clear();
        setConnectives(Join::Or);
        break;
    case Cancel: {
        QWidget& window = m_mode.context().window;
        close();
        window.show();
        window.activateWindow();
        break;
    }
    default: break;
    }
}

std::optional<platform::BodyQuery> QueryDialog::MakeSQLString()
{
    QueryTexts texts;
    QueryJoins joins;
    for (int k = 0; k < QueryBoxes; ++k)
        texts[k] = m_txtQuery[k]->text();
    for (int k = 0; k < QueryBoxes - 1; ++k)
        joins[k] = m_cboAndOr[k]->currentIndex() == 1 ? Join::Or : Join::And;
    std::optional<platform::BodyQuery> query = buildBodyQuery(texts, joins);
    if (!query) {
        showMessage(m_mode.context().platform.messageBox(), this, FirstBoxEmptyMessage);
        m_txtQuery[0]->setFocus();
    }
    return query;
}

void QueryDialog::DisplaySQLResults()
{
    const std::optional<platform::BodyQuery> query = MakeSQLString();
    if (!query)
        return;
    const QScopedValueRollback running(m_running, true);
    const reading::ReadingContext context = m_mode.context();
    platform::Desktop& desktop = context.platform.desktop();

    desktop.setBusyPointer(true);
    if (!m_mode.open(*query)) {
        desktop.setBusyPointer(false);
        showMessage(context.platform.messageBox(), this,
                    ErrorMessage + QStringLiteral("\n\n") + QueryMode::OpenFailure,
                    platform::MessageIcon::None);
        m_mode.UnQuery();
        return;
    }
    m_mode.txtFind().setText(m_txtQuery[0]->text());

    platform::RecordSet* records = context.datMain.Recordset();
    // With no sections found the reader has been told, and there is no
    // result to list.
    const bool headerIndex = m_chkHeader->isChecked() && context.flags.QueryActive;
    if (!headerIndex) {
        // The last section's page stays on screen while the count is up.
        records->moveLast();
        ShowNumberFound(context);
    }
    records->moveFirst();
    desktop.setBusyPointer(false);
    close();
    // Opened once the dialog is gone, so that the index is what the reader
    // is left with and nothing brings the dialog back over it.
    if (headerIndex)
        showHeadersIndex(context);
}

void QueryDialog::done(int result)
{
    QueryTexts& texts = m_mode.queryTexts();
    for (int k = 0; k < QueryBoxes; ++k)
        texts[k] = m_txtQuery[k]->text();
    QDialog::done(result);
}

bool QueryDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Focus arriving in a text box selects its whole text; after a click
    // that also places the caret, so it is done once the click is through.
    if (event->type() == QEvent::FocusIn) {
        if (auto* text = qobject_cast<QLineEdit*>(watched))
            QTimer::singleShot(0, text, &QLineEdit::selectAll);
    }
    return QDialog::eventFilter(watched, event);
}

void QueryDialog::setConnectives(Join join)
{
    for (QComboBox* connective : m_cboAndOr)
        connective->setCurrentIndex(join == Join::Or ? 1 : 0);
}

void QueryDialog::returnToFront()
{
    // Only the main window is kept behind the dialog: a window that keeps
    // itself in front too, such as the headers index, is left in front, so
    // that the two never take turns.
    if (m_running || QApplication::activeWindow() != &m_mode.context().window)
        return;
    platform::bringToFront(this);
}

} // namespace search
