// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/querybuilder.h"

#include "platform/book/criteria.h"
#include "reading/readingcontext.h"

#include <QString>

#include <optional>

class QLineEdit;

namespace search {

// Query mode: the main record set narrowed to the sections of a query until
// the reader asks for the whole book again. Holds what lives for the run:
// the query dialog's texts between one opening and the next, and the query
// whose sections the main record set holds.
class QueryMode {
public:
    QueryMode(reading::ReadingContext context, QLineEdit& txtFind);

    reading::ReadingContext context() const { return m_context; }
    QLineEdit& txtFind() const { return m_txtFind; }

    // The dialog's texts, empty at start, kept for the run.
    search::QueryTexts& queryTexts() { return m_QueryTexts; }

    // "&Query": shows the query dialog, or brings the open one to the front.
    void showDialog();

    // Sets QueryActive and opens the main record set on the query's
    // sections; the reposition handling composes the first page. When none
    // matched, the reposition handling has put the whole book back, and
    // query mode ends at once. An open headers index is filled anew with
    // what the record set then holds. False when the record set could not be
    // reopened (the note on the page could not be stored): the caller
    // reports it and calls UnQuery().
    bool open(const platform::BodyQuery& query);

    // "&UnQuery": clears QueryActive and opens the whole book at its first
    // section, whatever was shown, and fills an open headers index anew.
    // When even that cannot be done (the note on the page cannot be stored,
    // and the reader has been told), nothing moves and the flag says which
    // rows the record set still holds.
    void UnQuery();

    static inline const QString OpenFailure = QStringLiteral(
        "The note on the page could not be stored, so the sections could not be opened on the "
        "query.");

private:
    reading::ReadingContext m_context;
    QLineEdit& m_txtFind;
    search::QueryTexts m_QueryTexts;
    // The query whose sections the main record set holds; none for the book.
    std::optional<platform::BodyQuery> m_shown;
};

// The count message after a query, unless the whole book is shown: the
// number of sections in the main record set and a hint about the headers
// index.
void ShowNumberFound(const reading::ReadingContext& context);
QString numberFoundMessage(int count);

} // namespace search
