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

namespace annotations {
namespace {

QLabel* countLabel(QWidget* parent, const QString& name, const QString& what, int count)
{
    auto* label = new QLabel(QStringLiteral("%1: %2").arg(what).arg(count), parent);
    label->setObjectName(name);
    label->setAccessibleName(label->text());
    return label;
}

} // namespace

ImportReportWindow::ImportReportWindow(const ImportReport& report, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmImportNotes"));
    setWindowTitle(Caption);
    setAccessibleName(Caption);
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);

    auto* layout = new QVBoxLayout(this);
    auto* source = new QLabel(
        QStringLiteral("Notes from %1").arg(QDir::toNativeSeparators(report.sourcePath)), this);
    source->setObjectName(QStringLiteral("lblSource"));
    source->setAccessibleName(source->text());
    source->setWordWrap(true);
    layout->addWidget(source);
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

    if (!report.missed.empty()) {
        auto* listLabel = new QLabel(tr("&Notes not placed:"), this);
        auto* list = new QTreeWidget(this);
        list->setObjectName(QStringLiteral("lstNotPlaced"));
        list->setRootIsDecorated(false);
        list->setHeaderLabels({tr("Part"), tr("Page"), tr("Opening"), tr("Note"), tr("Reason")});
        for (const NoteEntry& missed : report.missed) {
            auto* item = new QTreeWidgetItem(
                list, {missed.part.toString(), missed.page.toString(),
                       missed.opening.simplified(), missed.note.simplified(), missed.reason});
            item->setToolTip(3, missed.note);
        }
        list->header()->setSectionResizeMode(QHeaderView::Interactive);
        list->setColumnWidth(2, 260);
        list->setColumnWidth(3, 160);
        platform::nameAfterLabel(listLabel, list);
        layout->addWidget(listLabel);
        layout->addWidget(list, 1);

        auto* fileLabel = new QLabel(tr("&Kept in the notes file:"), this);
        auto* file = new QLineEdit(QDir::toNativeSeparators(report.missedPath), this);
        file->setObjectName(QStringLiteral("txtNotPlacedFile"));
        file->setReadOnly(true);
        platform::nameAfterLabel(fileLabel, file);
        layout->addWidget(fileLabel);
        layout->addWidget(file);
    }

    auto* close = new QPushButton(tr("&Close"), this);
    close->setObjectName(QStringLiteral("cmdClose"));
    close->setDefault(true);
    platform::setAccessibleCaption(close, close->text());
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    layout->addWidget(close, 0, Qt::AlignRight);
    resize(report.missed.empty() ? QSize(420, 200) : QSize(760, 420));
    platform::setUpDesignedWindow(this);
}

void showImportReport(const ImportReport& report, QWidget& mainWindow)
{
    if (ImportReportWindow* open = findOpenDialog<ImportReportWindow>(mainWindow))
        open->close();
    auto* window = new ImportReportWindow(report, &mainWindow);
    window->show();
}

} // namespace annotations
