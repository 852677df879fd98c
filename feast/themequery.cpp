// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/themequery.h"

#include "core/messages.h"
#include "platform/desktop/platform.h"
#include "platform/book/recordset.h"

namespace feast {
namespace {

// A number as it reads in a message, with a blank where a minus would go.
QString signedNumber(int number)
{
    // QString::number writes the minus itself, so 3 becomes " 3" and -3 stays "-3".
    return (number < 0 ? QString() : QStringLiteral(" ")) + QString::number(number);
}

} // namespace

QString fewerWritingsQuestion(int found, int requested)
{
    // "Only" ends without a blank because signedNumber supplies one; "requested " has its own as
    // well, hence the two blanks before the second number.
    return QStringLiteral("Only") + signedNumber(found) +
           QStringLiteral(" Writtings were found, while you requested ") + signedNumber(requested) +
           QStringLiteral("\r\n\r\nContinue on?");
}

bool FindFeastWrittings(platform::RecordSet& datFeast, const QString& theme, int requested,
                        platform::Platform& platform, QWidget* parent)
{
    platform::Desktop& desktop = platform.desktop();
    desktop.setBusyPointer(true);
    platform::BodyQuery query;
    query.terms.append({platform::BodyQuery::Join::And, theme.trimmed()});
    datFeast.setQuerySource(query);
    datFeast.refresh();
    // The busy pointer ends before a message box can open, so the reader answers with the normal
    // one.
    desktop.setBusyPointer(false);

    // Both ends at once mean an empty result. This has to be ruled out before moveLast, which
    // needs a record to go to.
    if (datFeast.bof() && datFeast.eof()) {
        showMessage(platform.messageBox(), parent, NoSectionsMessage);
        datFeast.setTableSource();
        datFeast.refresh();
        return false;
    }
    datFeast.moveLast();
    const int found = datFeast.recordCount();
    // The question is put only when there are too few matches. A "no" returns false but, unlike
    // the empty case, leaves datFeast on the matches.
    if (found < requested &&
        !askYesNo(platform.messageBox(), parent, fewerWritingsQuestion(found, requested)))
        return false;
    return true;
}

} // namespace feast
