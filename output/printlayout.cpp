// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/printlayout.h"

#include <QImage>
#include <QTextLayout>

namespace output {
namespace {

// Lays text out in twips: on a device of 1440 dots to the inch a font's
// metrics come in twips, finely enough that the printer, scaling them to
// its own dots, draws every line at the width it was measured with.
const QImage& twipsDevice()
{
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_Mono);
        const int dotsPerMetre = qRound(1440 / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        return image;
    }();
    return device;
}

constexpr qsizetype TabColumns = 8;

// The text's lines, each a CR LF pair or a lone CR or LF apart. A tab
// becomes the spaces to the next column of eight, so that the lines are
// measured and drawn alike wherever the printer puts its own tab stops.
QStringList paragraphs(const QString& text)
{
    QStringList result;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\t') {
            current += QString(TabColumns - current.size() % TabColumns, u' ');
            continue;
        }
        if (c != u'\r' && c != u'\n') {
            current += c;
            continue;
        }
        if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        result.append(current);
        current.clear();
    }
    result.append(current);
    return result;
}

// Adds one text's sheets.
void layOutText(const QString& text, const QFont& font, QList<platform::PrintedSheet>& sheets)
{
    const QRect area = PrintLayout::TextArea;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);

    sheets.append(platform::PrintedSheet{});
    qreal top = 0; // of the next line, within the area
    for (const QString& paragraph : paragraphs(text)) {
        QTextLayout layout(paragraph, font, &twipsDevice());
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLeadingIncluded(true);
            line.setLineWidth(area.width());
            // A line that would cross the area's bottom edge starts the next
            // sheet, unless it is the sheet's first.
            if (top + line.height() > area.height() && !sheets.last().lines.isEmpty()) {
                sheets.append(platform::PrintedSheet{});
                top = 0;
            }
            const QString shown = paragraph.mid(line.textStart(), line.textLength());
            const QPoint baseline(area.left(), area.top() + qRound(top + line.ascent()));
            sheets.last().lines.append(platform::PrintedLine{shown, baseline});
            top += line.height();
        }
        layout.endLayout();
    }
}

} // namespace

QFont PrintLayout::font()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(11.25);
    font.setBold(true);
    return font;
}

platform::PrintedText layOutForPrint(const QStringList& texts)
{
    platform::PrintedText printed{PrintLayout::Sheet, PrintLayout::font(), {}};
    for (const QString& text : texts)
        layOutText(text, printed.font, printed.sheets);
    return printed;
}

} // namespace output
