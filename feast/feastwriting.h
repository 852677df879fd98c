// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace feast {

// The heading of every reading: the community's name and the feast as the
// wizard lists it, "Splendor (March 21)".
QString feastHeading(const QString& communityName, const QString& feastItem);

// One reading: the heading, an empty line, the part's title (trimmed, empty
// when NULL), two blanks and the section's text as it is stored, an empty
// line and the citation "Velmarin p.<page>".
QString feastWriting(const QString& heading, const QVariant& roman, const QVariant& body,
                     const QVariant& page);

// The feast document: each reading followed by the marker line, framed by
// two empty lines on either side; the last reading too.
QString feastDocument(const QStringList& writings);

// A line of the selection list: "Page: <page>    <first 70 characters of
// the trimmed text>...". A NULL page or text leaves its place empty. Line
// breaks in the text show as blanks, so that each section stays one line.
QString selectionLine(const QVariant& page, const QVariant& body);

inline const QString PageBreakMarker = QStringLiteral(
    "---------INSERT PAGE BEARK HERE (HIGHLIGHT THIS LINE AND PRESS CTRL+ENTER)---------");

} // namespace feast
