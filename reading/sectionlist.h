// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reading/readingcontext.h"

#include <QObject>

class QComboBox;

namespace reading {

// The section list: picking a part of the book goes to its first section.
class SectionList : public QObject {
    Q_OBJECT
public:
    SectionList(ReadingContext context, QComboBox& cmbGoto);

    // Fills the list with the titles, then selects the first entry without
    // moving anything.
    void fill(const QStringList& titles);

    // The reader picked entry `index`.
    void cmbGoto_Click(int index);

    static inline const QString QueryRefusal =
        QStringLiteral("You can't use this tool in a query. Press the UnQuery button if need be.");

private:
    ReadingContext m_context;
    QComboBox& m_cmbGoto;
};

} // namespace reading
