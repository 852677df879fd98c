// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/pagetexts.h"

#include "core/apptitle.h"
#include "platform/book/pagevalue.h"

namespace output {
namespace {

// Joins the text of the export file and of the printed page, with CR LF between the parts.
const QString Crlf = QStringLiteral("\r\n");

} // namespace

QString exportFileText(const QString& caption, const QString& pageText, const QString& note)
{
    QString text = caption + Crlf + Crlf + pageText + Crlf;
    // When the note is left out, the text ends in two CR LF, the page's own and the final one.
    if (note.size() > 1)
        text += QStringLiteral("Your Note:") + Crlf + note;
    return text + Crlf;
}

QString pagePrintText(const QString& pageText, const QVariant& page)
{
    return pageText + Crlf + Crlf + AppTitle + QStringLiteral(" p.") + platform::pageText(page);
}

} // namespace output
