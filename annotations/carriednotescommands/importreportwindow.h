// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "annotations/carriednotes/notesimport.h"

#include <QDialog>

namespace annotations {

// "Import Notes": what an import did, shown modeless beside the book. The
// counts, then every note not placed with its section's part, page, opening
// and the reason, and the notes file that keeps them.
class ImportReportWindow : public QDialog {
    Q_OBJECT
public:
    ImportReportWindow(const ImportReport& report, QWidget* mainWindow);

    static inline const QString Caption = QStringLiteral("Import Notes");
};

// Shows a fresh report window for `report`, closing one still open.
void showImportReport(const ImportReport& report, QWidget& mainWindow);

} // namespace annotations
