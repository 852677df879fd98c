// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/notesinstepwindows/twomachineswindow.h"

#include "annotations/carriednotes/notesfile.h"
#include "annotations/notesinstepwindows/notesinstepkeeper.h"
#include "core/centerform.h"
#include "core/messages.h"
#include "core/openwindows.h"
#include "platform/desktop/accessiblename.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/platform.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

namespace annotations {
namespace {

// Each entry of the list: a note's conflict by its place in the report, or
// a bookmark's after them.
constexpr int BookmarkBase = 1 << 20;

// Builds one list entry from the parts the section has: ID 12 with page 5 and part "Intro" gives
// "Section 12, page 5, Intro", then a colon and the opening of the body if there is one. A null
// page or blank part leaves no stray comma, and simplified() folds line breaks so the entry stays
// on one line.
QString placeOf(const NoteConflict& conflict)
{
    QString place = QStringLiteral("Section %1").arg(conflict.sectionId);
    if (!conflict.section.page.isNull())
        place += QStringLiteral(", page %1").arg(conflict.section.page.toString());
    if (!conflict.section.part.toString().trimmed().isEmpty())
        place += QStringLiteral(", %1").arg(conflict.section.part.toString().trimmed());
    if (conflict.section.body)
        place += QStringLiteral(": ") + openingOf(*conflict.section.body).simplified();
    return place;
}

// An empty bookmark gives an empty text, so its box stays blank instead of showing bare brackets
// around a page number.
QString bookmarkText(const BookmarkValue& value)
{
    return value.isEmpty() ? QString()
                           : QStringLiteral("%1 (%2, page %3)").arg(value.text, value.section.trimmed(), value.page);
}

QPushButton* button(QWidget* parent, const QString& name, const QString& caption)
{
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(name);
    // In a dialog, Enter presses an auto-default button; without this, Enter in the list could
    // settle a conflict the reader was only looking at.
    made->setAutoDefault(false);
    platform::setAccessibleCaption(made, caption);
    return made;
}

QPlainTextEdit* textBox(QWidget* parent, const QString& name)
{
    auto* box = new QPlainTextEdit(parent);
    box->setObjectName(name);
    // Read-only because keep() takes its texts from the report, not from the boxes: typing here
    // would be lost.
    box->setReadOnly(true);
    return box;
}

} // namespace

QString TwoMachinesWindow::joined(const QStringList& texts)
{
    return texts.join(QStringLiteral("\r\n\r\n"));
}

// The keeper is held by reference and must outlive the window. The two labels are not in the
// initializer list; they are made in the body and must exist before the first fill(), which writes
// their captions through showSelected().
TwoMachinesWindow::TwoMachinesWindow(platform::Platform& platform, NotesInStepKeeper& keeper,
                                     QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_platform(platform)
    , m_keeper(keeper)
    , m_lstConflicts(new QListWidget(this))
    , m_txtShown(textBox(this, QStringLiteral("txtShown")))
    , m_txtOther(textBox(this, QStringLiteral("txtOther")))
    , m_cmdKeepShown(button(this, QStringLiteral("cmdKeepShown"), tr("Keep &Shown")))
    , m_cmdKeepOther(button(this, QStringLiteral("cmdKeepOther"), tr("Keep &Other")))
    , m_cmdKeepBoth(button(this, QStringLiteral("cmdKeepBoth"), tr("Keep &Both")))
{
    setObjectName(QStringLiteral("frmTwoMachines"));
    setWindowTitle(Caption);
    setAccessibleName(Caption);
    // Closing destroys the window, so a pointer to it is good only until then, and the next
    // showFor() builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* layout = new QGridLayout(this);
    auto* listLabel = new QLabel(tr("&Changed on two machines:"), this);
    m_lstConflicts->setObjectName(QStringLiteral("lstConflicts"));
    platform::nameAfterLabel(listLabel, m_lstConflicts);
    layout->addWidget(listLabel, 0, 0, 1, 2);
    layout->addWidget(m_lstConflicts, 1, 0, 1, 2);
    m_lblShown = new QLabel(this);
    m_lblOther = new QLabel(this);
    m_lblShown->setObjectName(QStringLiteral("lblShown"));
    m_lblOther->setObjectName(QStringLiteral("lblOther"));
    layout->addWidget(m_lblShown, 2, 0);
    layout->addWidget(m_lblOther, 2, 1);
    layout->addWidget(m_txtShown, 3, 0);
    layout->addWidget(m_txtOther, 3, 1);
    auto* buttons = new QHBoxLayout;
    QPushButton* close = button(this, QStringLiteral("cmdClose"), tr("&Close"));
    buttons->addWidget(m_cmdKeepShown);
    buttons->addWidget(m_cmdKeepOther);
    buttons->addWidget(m_cmdKeepBoth);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addLayout(buttons, 4, 0, 1, 2);
    layout->setRowStretch(1, 1);
    layout->setRowStretch(3, 2);

    connect(m_lstConflicts, &QListWidget::currentRowChanged, this, &TwoMachinesWindow::showSelected);
    connect(m_cmdKeepShown, &QPushButton::clicked, this, [this] { keep(Keep::Shown); });
    connect(m_cmdKeepOther, &QPushButton::clicked, this, [this] { keep(Keep::Other); });
    connect(m_cmdKeepBoth, &QPushButton::clicked, this, [this] { keep(Keep::Both); });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    // Each merge may replace the report that the entries index into, so the list is rebuilt at
    // once rather than left pointing at old places.
    connect(&m_keeper, &NotesInStepKeeper::synced, this, &TwoMachinesWindow::fill);

    resize(760, 480);
    CenterForm(this, platform.desktop());
    fill();
    platform::setUpDesignedWindow(this);
    m_lstConflicts->setFocus();
}

// At most one window per main window: an open one is found and reused with its selection,
// otherwise a new one is made as the main window's child.
TwoMachinesWindow* TwoMachinesWindow::showFor(platform::Platform& platform, NotesInStepKeeper& keeper,
                                              QWidget& mainWindow)
{
    TwoMachinesWindow* window = findOpenDialog<TwoMachinesWindow>(mainWindow);
    if (!window)
        window = new TwoMachinesWindow(platform, keeper, &mainWindow);
    window->show();
    window->raise();
    return window;
}

void TwoMachinesWindow::fill()
{
    // Read before clear(), which drops the selection; with nothing selected the row is -1 and
    // becomes 0.
    const int row = std::max(0, m_lstConflicts->currentRow());
    m_lstConflicts->clear();
    const SyncReport& report = m_keeper.lastReport();
    for (std::size_t k = 0; k < report.conflicts.size(); ++k) {
        auto* item = new QListWidgetItem(placeOf(report.conflicts[k]), m_lstConflicts);
        // The entry carries only its index in the current report, valid until the next fill().
        item->setData(Qt::UserRole, int(k));
    }
    for (std::size_t k = 0; k < report.bookmarkConflicts.size(); ++k) {
        // Slots count from 0 and readers from 1, so slot 0 is "Bookmark 1".
        auto* item = new QListWidgetItem(QStringLiteral("Bookmark %1").arg(report.bookmarkConflicts[k].slot + 1),
                                         m_lstConflicts);
        // The offset keeps the two kinds apart in one integer: the third bookmark conflict is
        // stored as 1048578, and showSelected() and keep() subtract the base again.
        item->setData(Qt::UserRole, BookmarkBase + int(k));
    }
    // Keeps the reader's place as entries go: with row 2 selected and two entries left, min(2, 1)
    // selects the new last one.
    if (m_lstConflicts->count() > 0)
        m_lstConflicts->setCurrentRow(std::min(row, m_lstConflicts->count() - 1));
    // Needed for an empty list, where no row is set: the boxes are blanked and the buttons
    // disabled.
    showSelected();
}

// The ID itself is the last resort, for a machine that the report does not list or lists without a
// name.
QString TwoMachinesWindow::machineName(const QString& id) const
{
    if (id == m_keeper.machineId())
        return tr("this machine");
    for (const OtherMachine& machine : m_keeper.lastReport().machines) {
        if (machine.id == id && !machine.name.isEmpty())
            return machine.name;
    }
    return id;
}

// The report holds the latest text last; prepending turns that round, and texts and from grow
// together so each text keeps its machine. Texts A, B, C give C in the first box and B, blank
// line, A in the second.
void TwoMachinesWindow::showSelected()
{
    const QListWidgetItem* item = m_lstConflicts->currentItem();
    QStringList texts;
    QStringList from;
    if (item) {
        const int at = item->data(Qt::UserRole).toInt();
        const SyncReport& report = m_keeper.lastReport();
        if (at < BookmarkBase) {
            const NoteConflict& conflict = report.conflicts[std::size_t(at)];
            for (std::size_t k = 0; k < conflict.texts.size(); ++k) {
                // A missing text is shown as an empty one, so the positions still match the
                // machines.
                texts.prepend(conflict.texts[k].value_or(QString()));
                from.prepend(machineName(conflict.machines[k]));
            }
        } else {
            const BookmarkConflict& conflict = report.bookmarkConflicts[std::size_t(at - BookmarkBase)];
            for (std::size_t k = 0; k < conflict.values.size(); ++k) {
                texts.prepend(bookmarkText(conflict.values[k]));
                from.prepend(machineName(conflict.machines[k]));
            }
        }
    }
    // The latest first; more than two texts show the others together.
    m_txtShown->setPlainText(texts.value(0));
    m_txtOther->setPlainText(texts.mid(1).join(QStringLiteral("\n\n")));
    // Without names there is no suffix, so with nothing selected the captions are just the plain
    // words and a colon.
    const auto fromWhere = [](const QStringList& names) {
        return names.isEmpty() ? QString() : QStringLiteral(" (from %1)").arg(names.join(QStringLiteral(", ")));
    };
    m_lblShown->setText(tr("Shown &now") + fromWhere(from.mid(0, 1)) + QLatin1Char(':'));
    m_lblOther->setText(tr("The o&ther text, kept") + fromWhere(from.mid(1)) + QLatin1Char(':'));
    platform::nameAfterLabel(m_lblShown, m_txtShown);
    platform::nameAfterLabel(m_lblOther, m_txtOther);
    for (QPushButton* keepButton : {m_cmdKeepShown, m_cmdKeepOther, m_cmdKeepBoth})
        keepButton->setEnabled(item != nullptr);
}

// Settles the selected conflict by the reader's choice. The list is not touched here; it changes
// only in fill(), which the keeper's synced signal calls.
void TwoMachinesWindow::keep(Keep which)
{
    const QListWidgetItem* item = m_lstConflicts->currentItem();
    if (!item)
        return;
    const int at = item->data(Qt::UserRole).toInt();
    const SyncReport& report = m_keeper.lastReport();
    QString error;
    bool kept = false;
    if (at < BookmarkBase) {
        // A copy, not a reference: it stays valid even if the report is replaced while settle()
        // runs.
        const NoteConflict conflict = report.conflicts[std::size_t(at)];
        QStringList texts;
        // Missing and empty texts are left out so that joining adds no blank paragraphs: A,
        // nothing, C gives C, blank line, A.
        for (const std::optional<QString>& text : conflict.texts) {
            if (text && !text->isEmpty())
                texts.prepend(*text);
        }
        std::optional<QString> chosen;
        // Counts back from the end: of three texts, 0 is texts[2] and 1 is texts[1]. k must be
        // below the number of texts, as the unsigned index would wrap. A missing text is passed on
        // as missing, not as an empty string.
        const auto latestFirst = [&conflict](std::size_t k) { return conflict.texts[conflict.texts.size() - 1 - k]; };
        switch (which) {
        case Keep::Shown: chosen = latestFirst(0); break;
        case Keep::Other: chosen = latestFirst(1); break;
        case Keep::Both: chosen = joined(texts); break;
        }
        kept = m_keeper.settle(conflict, chosen, &error);
    } else {
        const BookmarkConflict conflict = report.bookmarkConflicts[std::size_t(at - BookmarkBase)];
        // The last value is the latest, as with notes; choosing the other takes the one before it,
        // so that needs at least two values.
        const std::size_t latest = conflict.values.size() - 1;
        // A bookmark is one place: keeping both keeps the one shown.
        const BookmarkValue chosen = which == Keep::Other ? conflict.values[latest - 1] : conflict.values[latest];
        kept = m_keeper.settle(conflict, chosen, &error);
    }
    if (!kept)
        showMessage(m_platform.messageBox(), this,
                    QStringLiteral("Your choice could not be kept:\r\n\r\n") + error,
                    platform::MessageIcon::Exclamation);
}

} // namespace annotations
