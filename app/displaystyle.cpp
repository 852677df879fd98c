/*
 * Applies the font and colours of the settings to a widget, and converts colours between QColor
 * and a number with red in the lowest byte.
 */
#include "displaystyle.h"

#include "usersettings.h"

#include <QPalette>
#include <QWidget>

QColor colorFromRgbValue(qint32 value)
{
    // 0xFF0000 gives red 0, green 0 and blue 255; bits above the lowest 24 are dropped.
    const auto v = quint32(value);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 rgbValueFromColor(const QColor& color)
{
    return qint32(color.red() + 256 * color.green() + 65536 * color.blue());
}

void applyDisplayStyle(QWidget& box, const DisplaySettings& display)
{
    QFont font = box.font();
    font.setBold(display.FontBold != 0);
    // A size of 0 or less keeps the size the box already has.
    if (display.FontSize > 0)
        font.setPointSize(display.FontSize);
    font.setFamily(display.FontName);
    font.setItalic(display.FontItalic != 0);
    box.setFont(font);

    QPalette palette = box.palette();
    palette.setColor(QPalette::Text, colorFromRgbValue(display.ForeColor));
    palette.setColor(QPalette::Base, colorFromRgbValue(display.BackColor));
    box.setPalette(palette);
}
