// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariant>

namespace output {

// The page export file's text: the caption, an empty line, the page text,
// then, when the note holds more than one character, "Your Note:" and the
// note on the lines after it, and a final CR LF.
QString exportFileText(const QString& caption, const QString& pageText, const QString& note);

// The printed page: the page text, an empty line and the citation
// "Velmarin p." with the page number.
QString pagePrintText(const QString& pageText, const QVariant& page);

} // namespace output
