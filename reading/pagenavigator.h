// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reading/readingcontext.h"

namespace reading {

class PageComposer;

// Moving through the book by printed page, and the handling that every
// change of the main record set's current record ends in.
class PageNavigator {
public:
    PageNavigator(ReadingContext context, PageComposer& composer);

    // The reposition handling: composes the page at the new current record,
    // reports a failed find outside a page search, and puts the whole book
    // back when the record set is empty.
    void onReposition();

    // The scroll bar's page change: the page that begins with the first
    // section starting on `page` or, failing that, on one of the next ten
    // pages. Refused while a query result is shown.
    void changePage(int page);

    // The page search itself, with PageSearchActive already set by the
    // caller. True when a section was found.
    bool searchPage(qint64 page);

    static inline const QString NoMoreTextMessage =
        QStringLiteral("No more text found with your attributes.");
    static inline const QString EmptyResultMessage = QStringLiteral(
        "There were no paragraphs with the text you chose. Try other text, or less text.");
    static inline const QString UnQueryFirstMessage = QStringLiteral(
        "Please press the UnQuery button to return all the paragraphs back before using this "
        "tool.");

private:
    ReadingContext m_context;
    PageComposer& m_composer;
};

} // namespace reading
