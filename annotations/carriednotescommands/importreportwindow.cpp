// SPDX-License-Identifier: GPL-3.0-or-later
#include "annotations/carriednotescommands/importreportwindow.h"

#include "annotations/carriednotes/importsummary.h"

#include "core/openwindows.h"
#include "platform/desktop/accessiblename.h"
#include "platform/desktop/designedwindow.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace annotations {
namespace {

// A count the reader reaches with Tab, so that a screen reader reads it.
QLabel* countLabel(QWidget* parent, const QString& name, const QString& what, int count)
{
    auto* label = new QLabel(QStringLiteral("%1: %2").arg(what).arg(count), parent);
    label->setObjectName(name);
    label->setAccessibleName(label->text());
    label->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    // Must follow the interaction flags: setting text selectable by keyboard makes Qt give the
    // label click focus only, which Tab passes by.
    label->setFocusPolicy(Qt::StrongFocus);
    return label;
}

// A list of notes, one row each, its columns as wide as their texts ask
// and the last one stretched to the window's edge.
QTreeWidget* noteList(QWidget* parent, const QString& name, const QStringList& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(name);
    // The rows have no children, so the space for expand marks would only indent the first column.
    list->setRootIsDecorated(false);
    list->setHeaderLabels(columns);
    // Interactive lets the reader drag the columns; fitColumns only gives them a first width.
    list->header()->setSectionResizeMode(QHeaderView::Interactive);
    list->header()->setStretchLastSection(true);
    return list;
}

// Columns fitted to their texts, none wider than `widest` pixels.
void fitColumns(QTreeWidget* list, int widest)
{
    // The last column is left out because it stretches to the edge: of five columns, 0 to 3 are
    // fitted.
    for (int column = 0; column + 1 < list->columnCount(); ++column) {
        list->resizeColumnToContents(column);
        // With `widest` at 320, a column that asks for 500 pixels gets 320, and one that asks for
        // 80 keeps 80.
        list->setColumnWidth(column, std::min(list->columnWidth(column), widest));
    }
}

} // namespace

// Copies everything it shows out of `report` into its widgets and keeps no reference to it, so the
// report may end as soon as the constructor returns. From top to bottom come the source, the five
// counts, a list for each kind of note that has any, and the close button.
ImportReportWindow::ImportReportWindow(const ImportReport& report, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmImportNotes"));
    setWindowTitle(Caption);
    setAccessibleName(Caption);
    // Nothing else deletes the window before its parent goes, so closing it must. A pointer to it
    // is not to be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    auto* source = new QLabel(
        QStringLiteral("Notes from %1").arg(QDir::toNativeSeparators(report.sourcePath)), this);
    source->setObjectName(QStringLiteral("lblSource"));
    source->setAccessibleName(source->text());
    source->setWordWrap(true);
    layout->addWidget(source);
    // All five counts are shown even at 0, so the reader sees that a case did not occur rather
    // than wondering about it.
    layout->addWidget(countLabel(this, QStringLiteral("lblPlaced"), tr("Placed"), report.placed));
    layout->addWidget(countLabel(this, QStringLiteral("lblTextChanged"),
                                 tr("Placed where the text changed"), report.textChanged));
    layout->addWidget(countLabel(this, QStringLiteral("lblAlreadyThere"), tr("Already there"),
                                 report.alreadyThere));
    layout->addWidget(countLabel(this, QStringLiteral("lblConflicts"),
                                 tr("Conflicts (the section keeps its own note)"),
                                 report.conflicts));
    layout->addWidget(
        countLabel(this, QStringLiteral("lblNotPlaced"), tr("Not placed"), report.notPlaced));

    if (!report.changed.empty()) {
        auto* listLabel =
            new QLabel(tr("Notes placed where the text &changed (check each):"), this);
        auto* list =
            noteList(this, QStringLiteral("lstTextChanged"),
                     {tr("Part"), tr("Page"), tr("Note"), tr("Opening before"), tr("Opening now")});
        for (const ChangedPlacement& changed : report.changed) {
            const NoteEntry& entry = changed.entry;
            // Given the list as its parent, the item adds itself as the last row and belongs to
            // the list, so the rows keep the report's order.
            auto* item = new QTreeWidgetItem(
                list, {entry.part.toString(), entry.page.toString(), entry.note.simplified(),
                       entry.opening.simplified(), changed.placedOpening.simplified()});
            // The cell shows the text on one line, with runs of spaces and line breaks made into
            // single spaces; the tooltip holds it as written. The column numbers here follow the
            // header above: 2 is the note, 3 and 4 the two openings.
            item->setToolTip(2, entry.note);
            item->setToolTip(3, entry.opening);
            item->setToolTip(4, changed.placedOpening);
        }
        fitColumns(list, 320);
        platform::nameAfterLabel(listLabel, list);
        layout->addWidget(listLabel);
        // Stretch 1 gives the lists the spare height while labels and counts keep theirs; when
        // both lists are shown they share it equally.
        layout->addWidget(list, 1);
    }

    // Conflicts are listed here too, so there can be more rows than the "Not placed" count: 2
    // conflicts and 3 notes without a section give 5 rows.
    if (!report.missed.empty()) {
        auto* listLabel = new QLabel(tr("&Notes not placed:"), this);
        // The reason first after the place, so that it is never the column
        // cut off at the window's edge.
        auto* list = noteList(this, QStringLiteral("lstNotPlaced"),
                              {tr("Part"), tr("Page"), tr("Reason"), tr("Opening"), tr("Note")});
        for (const NoteEntry& missed : report.missed) {
            auto* item = new QTreeWidgetItem(list, {missed.part.toString(), missed.page.toString(),
                                                    missed.reason, missed.opening.simplified(),
                                                    missed.note.simplified()});
            // The reason stands in column 2 of this list, so the opening and the note are in 3 and
            // 4, not where the list above has them.
            item->setToolTip(3, missed.opening);
            item->setToolTip(4, missed.note);
        }
        fitColumns(list, 320);
        platform::nameAfterLabel(listLabel, list);
        layout->addWidget(listLabel);
        layout->addWidget(list, 1);

        auto* fileLabel = new QLabel(tr("&Kept in the notes file:"), this);
        // A read-only field rather than a label, so that a long path can be scrolled, selected and
        // copied.
        auto* file = new QLineEdit(QDir::toNativeSeparators(report.missedPath), this);
        file->setObjectName(QStringLiteral("txtNotPlacedFile"));
        file->setReadOnly(true);
        platform::nameAfterLabel(fileLabel, file);
        layout->addWidget(fileLabel);
        layout->addWidget(file);
    }

    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    // Enter closes the window as well.
    close->setDefault(true);
    platform::setAccessibleCaption(close, close->text());
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    const bool lists = !report.missed.empty() || !report.changed.empty();
    // With no list there are only counts and a button to show, and the small size is enough; a
    // single list already asks for the wide one, for its five columns.
    resize(lists ? QSize(980, 520) : QSize(440, 220));
    platform::setUpDesignedWindow(this);
}

// An older report is closed first, so the counts of two imports do not stand side by side. The new
// window belongs to the main window and goes with it if the reader leaves it open.
void showImportReport(const ImportReport& report, QWidget& mainWindow)
{
    if (ImportReportWindow* open = findOpenDialog<ImportReportWindow>(mainWindow))
        open->close();
    auto* window = new ImportReportWindow(report, &mainWindow);
    window->show();
}

} // namespace annotations
