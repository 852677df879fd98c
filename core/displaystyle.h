// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

class QFont;
class QString;
class QWidget;
struct DisplaySettings;

// Gives a text box the display settings' font and colours, in the order the
// settings list them: bold, size, face, italic, text colour, background.
void applyDisplayStyle(QWidget& box, const DisplaySettings& display);
// The font part of it alone: bold, size, face, italic.
void applyDisplayFont(QWidget& box, const DisplaySettings& display);
// That font made from `design` rather than from the box's own font.
QFont displayFont(QFont design, const DisplaySettings& display);

// Gives a label a font, its design size grown with the windows, and a text
// colour (red + 256 * green + 65536 * blue).
void styleLabel(QWidget& label, const QString& face, qreal pointSize, qint32 color);
