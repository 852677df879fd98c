// SPDX-License-Identifier: GPL-3.0-or-later
#include "headersindex.h"

#include "search/headerline.h"

#include "core/centerform.h"
#include "core/openwindows.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/deactivation.h"
#include "platform/desktop/platform.h"
#include "platform/desktop/twips.h"
#include "reading/datacontrol.h"

#include <QApplication>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

namespace search {
namespace {

using platform::RecordSet;

} // namespace

HeadersIndex::HeadersIndex(reading::ReadingContext context)
    : QDialog(&context.window, FixedDialogFlags)
    , m_context(context)
    , m_famHidden(new platform::Frame(tr("Double-Click the Paragraph to View"), this))
    , m_lstAll(new QListWidget(m_famHidden))
    , m_cmdOk(new QPushButton(tr("&Go to this text"), this))
    , m_cmdAll(new QPushButton(tr("&Close"), this))
{
    setObjectName(QStringLiteral("frmHeaders"));
    setWindowTitle(DesignCaption);
    setAttribute(Qt::WA_DeleteOnClose);
    platform::setFixedSizeTwips(this, {8025, 5010});

    m_famHidden->setObjectName(QStringLiteral("famHidden"));
    platform::setGeometryTwips(m_famHidden, {120, 120, 7770, 4335});
    m_lstAll->setObjectName(QStringLiteral("lstAll"));
    m_lstAll->setAccessibleName(m_famHidden->title());
    m_lstAll->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lstAll->setUniformItemSizes(true);
    platform::setGeometryTwips(m_lstAll, {120, 240, 7560, 3960});
    // Enter in the list reaches the default button, which goes; the list's
    // own activation is left unconnected, so that Enter goes once.
    connect(m_lstAll, &QListWidget::itemDoubleClicked, this, &HeadersIndex::Go);

    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    platform::setGeometryTwips(m_cmdOk, {5250, 4515, 1215, 375});
    m_cmdOk->setAutoDefault(false);
    m_cmdOk->setDefault(true);
    connect(m_cmdOk, &QPushButton::clicked, this, &HeadersIndex::Go);
    m_cmdAll->setObjectName(QStringLiteral("cmdAll"));
    platform::setGeometryTwips(m_cmdAll, {6615, 4515, 1215, 375});
    m_cmdAll->setAutoDefault(false);
    // Esc rejects the dialog, which closes it like "&Close".
    connect(m_cmdAll, &QPushButton::clicked, this, &QDialog::close);

    platform::Desktop& desktop = m_context.platform.desktop();
    desktop.setBusyPointer(true);
    SetupScreen();
    desktop.setBusyPointer(false);

    platform::whenDeactivatedByOwnWindow(this, [this] { returnToFront(); });
    platform::setUpDesignedWindow(this);
}

QString HeadersIndex::bookCaption(int lines)
{
    return QStringLiteral("All headers from current page onward (%1 displayed)").arg(lines);
}

QString HeadersIndex::queryCaption(int lines)
{
    return QStringLiteral("Headers from your 'Query' (%1 displayed)").arg(lines);
}

void HeadersIndex::SetupScreen()
{
    RecordSet* records = m_context.datMain.Recordset();
    if (!records || !records->hasCurrent())
        return;
    bool& composing = m_context.flags.ComposingPage;
    const bool queryActive = m_context.flags.QueryActive;
    composing = true;
    const RecordSet::Bookmark saved = records->bookmark();
    CenterForm(this, m_context.platform.desktop());
    // Every move below stores a note still being typed first; when that
    // fails, the move is refused and filling ends with the lines so far.
    // Only the note of the page on screen is shown, once the walk is back.
    bool filled = true;
    int n = 0;
    {
        const RecordSet::NoteDisplayHold noteShownOnce(*records);
        filled = !queryActive || records->moveFirst();
        while (filled && records->hasCurrent() && n < MaxLines) {
            m_lstAll->addItem(headerLine(records->page(), records->body()));
            m_HeaderIDs.push_back(records->id());
            filled = records->moveNext();
            ++n;
        }
        // Back to the first section of the page on screen; it is not
        // composed again while ComposingPage is set.
        records->setBookmark(saved);
    }
    composing = false;
    if (!filled)
        return; // the caption keeps what it showed
    setWindowTitle(queryActive ? queryCaption(n) : bookCaption(n));
    if (m_lstAll->count() > 0)
        m_lstAll->setCurrentRow(0);
}

void HeadersIndex::refill()
{
    m_lstAll->clear();
    m_HeaderIDs.clear();
    // A filling that fails leaves the caption alone; it must not go on
    // naming the list it replaced.
    setWindowTitle(DesignCaption);
    SetupScreen();
}

void HeadersIndex::Go()
{
    const QList<QListWidgetItem*> selected = m_lstAll->selectedItems();
    if (selected.isEmpty())
        return;
    const int line = m_lstAll->row(selected.first());
    if (RecordSet* records = m_context.datMain.Recordset())
        records->findFirst(platform::Criterion::idEquals(m_HeaderIDs[std::size_t(line)]));
    close();
}

void HeadersIndex::returnToFront()
{
    // Only the main window is kept behind the index: a window that keeps
    // itself in front too, such as the go-to dialog, is left in front, so
    // that the two never take turns.
    if (QApplication::activeWindow() != &m_context.window)
        return;
    m_context.platform.desktop().beep();
    platform::bringToFront(this);
}

HeadersIndex* showHeadersIndex(reading::ReadingContext context)
{
    HeadersIndex* index = findOpenDialog<HeadersIndex>(context.window);
    if (!index)
        index = new HeadersIndex(context);
    platform::bringToFront(index);
    return index;
}

void refillOpenHeadersIndex(reading::ReadingContext context)
{
    if (HeadersIndex* index = findOpenDialog<HeadersIndex>(context.window))
        index->refill();
}

} // namespace search
