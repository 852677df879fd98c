#pragma once

#include <QColor>

class QWidget;
struct DisplaySettings;

// A colour stored as red + 256 * green + 65536 * blue.
QColor colorFromRgbValue(qint32 value);
qint32 rgbValueFromColor(const QColor& color);

// Gives a text box the display settings' font and colours, in the order the
// settings list them: bold, size, face, italic, text colour, background.
void applyDisplayStyle(QWidget& box, const DisplaySettings& display);
