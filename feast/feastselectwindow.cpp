// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/feastselectwindow.h"

#include "feast/feastwriting.h"

#include "core/centerform.h"
#include "core/messages.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/accessiblename.h"
#include "platform/desktop/platform.h"
#include "platform/book/recordset.h"
#include "platform/desktop/twips.h"

#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>

namespace feast {
namespace {

// An ordinary window that can be resized, minimised and maximised.
constexpr Qt::WindowFlags WindowFlags = Qt::Window | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                        Qt::WindowCloseButtonHint;

// The design places; the frame and list take up what the window grows by,
// and the buttons keep their distance from its bottom right corner.
constexpr QRect FrameDesign{0, 105, 7770, 4335};
// In the frame's coordinates, since the list is the frame's child; the buttons below are placed in
// the window's.
constexpr QRect ListDesign{120, 240, 7560, 3960};
// Indexed by Button: Cancel at the right, Ok to its left. Ok ends at 5250 + 1170 = 6420, which
// leaves a gap of 90 twips.
const std::array<QRect, 2> ButtonDesign = {QRect(6510, 4515, 1170, 435),
                                           QRect(5250, 4515, 1170, 435)};

} // namespace

// The record set and the readings are held by reference and belong to the caller, so both must
// outlive this window, which deletes itself once closed.
FeastSelectWindow::FeastSelectWindow(platform::Platform& platform, platform::RecordSet& datFeast,
                                     Heading heading, QStringList& FeastWritings,
                                     QWidget* parent)
    : QDialog(parent, WindowFlags)
    , m_platform(platform)
    , m_datFeast(datFeast)
    , m_heading(std::move(heading))
    , m_FeastWritings(FeastWritings)
    , m_famFeast(new platform::Frame(tr("Click on those Writings you would like."), this))
    , m_lstFeast(new QListWidget(m_famFeast))
{
    setObjectName(QStringLiteral("frmFeastSelect"));
    setWindowTitle(tr("Select those Writtings for your Feast"));
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumSize(platform::twipsToPixels(SizeTwips));
    resize(platform::twipsToPixels(SizeTwips));

    m_famFeast->setObjectName(QStringLiteral("famFeast"));
    m_lstFeast->setObjectName(QStringLiteral("lstFeast"));
    platform::setAccessibleCaption(m_lstFeast, m_famFeast->title());
    m_lstFeast->setSelectionMode(QAbstractItemView::MultiSelection);

    // In the order of the Button values, not in the order the buttons are created below.
    const std::array<QString, 2> captions = {tr("&Cancel"), tr("&Ok")};
    // Qt's default Tab order follows creation, so Ok comes before Cancel.
    for (const int i : {Ok, Cancel}) {
        m_cmdFeastSelect[i] = new QPushButton(captions[i], this);
        m_cmdFeastSelect[i]->setObjectName(QStringLiteral("cmdFeastSelect(%1)").arg(i));
        // Push buttons in a QDialog are auto-default; without this a focused Cancel would take
        // Enter away from Ok.
        m_cmdFeastSelect[i]->setAutoDefault(false);
        connect(m_cmdFeastSelect[i], &QPushButton::clicked, this,
                [this, i] { cmdFeastSelect_Click(i); });
    }
    // Enter clicks "&Ok"; Esc rejects the dialog, which is "&Cancel".
    m_cmdFeastSelect[Ok]->setDefault(true);

    CenterForm(this, m_platform.desktop());
    SetupFeastSelect();
    platform::setUpDesignedWindow(this);
}

// List line n and m_WritingIDs[n] stand for the same record, and the Ok click relies on that, so
// the list must not be sorted or have lines removed after filling.
void FeastSelectWindow::SetupFeastSelect()
{
    m_datFeast.moveFirst();
    int line = 0;
    while (!m_datFeast.eof()) {
        m_lstFeast->addItem(selectionLine(m_datFeast.page(), m_datFeast.field(u"body")));
        m_WritingIDs[std::size_t(line)] = m_datFeast.id();
        // `line` counts the lines added so far: after index 499 it is 500, and the loop ends
        // before the next record is read.
        if (++line == MostLines) {
            setWindowTitle(FullListCaption);
            break;
        }
        m_datFeast.moveNext();
    }
    m_lstFeast->clearSelection();
}

void FeastSelectWindow::cmdFeastSelect_Click(int index)
{
    // Emptied before anything else, because the wizard takes an empty list at finished() to mean a
    // cancelled selection. It also keeps a repeated click from adding readings twice.
    m_FeastWritings.clear();
    if (index == Cancel) {
        done(Rejected);
        return;
    }
    // With nothing ticked the window stays open for another try.
    if (m_lstFeast->selectedItems().isEmpty()) {
        showMessage(m_platform.messageBox(), this, NothingTickedMessage);
        return;
    }
    // Asked once, so all readings of one selection carry the same heading.
    const QString heading = m_heading();
    // Walks the lines rather than selectedItems(), whose order is not promised to be top to
    // bottom.
    for (int line = 0; line < m_lstFeast->count(); ++line) {
        if (!m_lstFeast->item(line)->isSelected())
            continue;
        // Only a reading of the listed section is ever added.
        if (!m_datFeast.findFirst(
                platform::Criterion::idEquals(m_WritingIDs[std::size_t(line)])))
            continue;
        // findFirst has just moved the record set to this line's record, so the fields and the
        // page are read from it.
        m_FeastWritings.append(feastWriting(heading, m_datFeast.field(u"roman"),
                                            m_datFeast.field(u"body"), m_datFeast.page()));
    }
    // Emits finished(), on which the wizard looks at the readings, so they have to be complete by
    // now.
    done(Accepted);
}

// QDialog sends both Esc and the close of a visible window here. The Cancel branch ends in done(),
// not reject(), so there is no recursion.
void FeastSelectWindow::reject()
{
    cmdFeastSelect_Click(Cancel);
}

void FeastSelectWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A window of 9000 by 6000 twips has grown by 1200 by 990: the list becomes 8760 by 4950, and
    // Ok moves from (5250, 4515) to (6450, 5505).
    const QSize grown = platform::pixelsToTwips(size()) - SizeTwips;
    // Held at zero so that a size below the design, if only by pixel rounding, does not shrink the
    // controls.
    const QSize growth(std::max(grown.width(), 0), std::max(grown.height(), 0));
    platform::setGeometryTwips(m_famFeast,
                               FrameDesign.adjusted(0, 0, growth.width(), growth.height()));
    platform::setGeometryTwips(m_lstFeast,
                               ListDesign.adjusted(0, 0, growth.width(), growth.height()));
    for (int i = 0; i < 2; ++i)
        platform::setGeometryTwips(
            m_cmdFeastSelect[std::size_t(i)],
            ButtonDesign[std::size_t(i)].translated(growth.width(), growth.height()));
}

} // namespace feast
