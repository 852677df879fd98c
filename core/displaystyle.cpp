// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/displaystyle.h"

#include "core/usersettings.h"

#include "platform/desktop/designedwindow.h"
#include "platform/desktop/rgbvalue.h"

#include <QPalette>
#include <QWidget>

// Turns stored display values into Qt fonts and palettes. For a text box, applyDisplayStyle calls
// applyDisplayFont, which calls displayFont, so a change in displayFont reaches all three;
// styleLabel works apart from them with values passed in.
void applyDisplayStyle(QWidget& box, const DisplaySettings& display)
{
    applyDisplayFont(box, display);
    QPalette palette = box.palette();
    palette.setColor(QPalette::Text, platform::colorFromRgbValue(display.ForeColor));
    palette.setColor(QPalette::Base, platform::colorFromRgbValue(display.BackColor));
    box.setPalette(palette);
}

void applyDisplayFont(QWidget& box, const DisplaySettings& display)
{
    box.setFont(displayFont(box.font(), display));
}

QFont displayFont(QFont design, const DisplaySettings& display)
{
    design.setBold(display.FontBold != 0);
    // Qt refuses a point size of zero or less, so the design's own size stays.
    if (display.FontSize > 0)
        design.setPointSize(display.FontSize);
    design.setFamily(display.FontName);
    design.setItalic(display.FontItalic != 0);
    return design;
}

void styleLabel(QWidget& label, const QString& face, qreal pointSize, qint32 color)
{
    QFont font(face);
    font.setPointSizeF(platform::scaledPointSize(pointSize));
    label.setFont(font);
    QPalette palette = label.palette();
    // Labels draw with WindowText, where text boxes use Text.
    palette.setColor(QPalette::WindowText, platform::colorFromRgbValue(color));
    label.setPalette(palette);
}
