// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace platform {
class Platform;
class RecordSet;
} // namespace platform

namespace feast {

inline const QString NoSectionsMessage =
    QStringLiteral("Sorry, there were no sections containing your text.");

// "Only 3 Writtings were found, while you requested  5" + CR LF CR LF +
// "Continue on?": each number with the blank that stands for its sign.
QString fewerWritingsQuestion(int found, int requested);

// Points `datFeast` at the sections whose text contains `theme` (blanks
// around it ignored), matched literally and without regard to case, in book
// order. With no match the reader is told and the record set goes back to
// the whole book; with fewer matches than `requested` the reader is asked
// whether to go on. True when the selection can go ahead on the result.
bool FindFeastWrittings(platform::RecordSet& datFeast, const QString& theme, int requested,
                        platform::Platform& platform, QWidget* parent);

} // namespace feast
