// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/querybuilder.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace search {

class QueryMode;

// The query dialog: up to seven texts joined by AND or OR, run on "&OK" to
// narrow the book to the sections that satisfy them. It has no close box,
// and it comes back to the front, as the reader left it, whenever another
// window of the program is activated while it is open.
class QueryDialog : public QDialog {
    Q_OBJECT
public:
    explicit QueryDialog(QueryMode& mode);

    // Indices of the dialog's button array cmdQuery.
    enum Button { Ok = 0, ClearForm = 1, Cancel = 2 };

    static inline const QString FirstBoxEmptyMessage =
        QStringLiteral("Please enter some text to look for in at least the first text box.");
    static inline const QString ErrorMessage = QStringLiteral("Error in Displaying Query: ");

    void cmdQuery_Click(int index);

    // The query of the rows as they stand; when the first box is empty the
    // reader is told, the focus goes back to it and there is none.
    std::optional<platform::BodyQuery> MakeSQLString();
    // Runs the query, reports its result and closes the dialog; an error
    // is reported, the whole book comes back and the dialog stays open.
    void DisplaySQLResults();

protected:
    // Every way the dialog closes ends here: its texts are kept for the
    // next opening.
    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setConnectives(platform::BodyQuery::Join join);
    void returnToFront();

    QueryMode& m_mode;
    QGroupBox* m_famQuery;
    QCheckBox* m_chkHeader;
    std::array<QLineEdit*, QueryBoxes> m_txtQuery;
    std::array<QComboBox*, QueryBoxes - 1> m_cboAndOr;
    std::array<QPushButton*, 3> m_cmdQuery;
    // Set while a query runs: the message boxes and the headers index it
    // opens must not bring the dialog back over them.
    bool m_running = false;
};

} // namespace search
