// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtservices.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace platform {
namespace {

constexpr double TwipsPerInch = 1440.0;
constexpr double TwipsPerPoint = 20.0;

// Draws one sheet with the painter's coordinates in twips. The font is sized
// in those coordinates, so that the scale to printer dots applies to glyphs
// and positions alike and every line keeps the width it was laid out with.
void drawSheet(QPainter& painter, const QFont& font, const PrintedSheet& sheet)
{
    QFont twipsFont = font;
    twipsFont.setPixelSize(qRound(font.pointSizeF() * TwipsPerPoint));
    painter.setFont(twipsFont);
    painter.setPen(Qt::black);
    for (const PrintedLine& line : sheet.lines)
        painter.drawText(line.baselineTwips, line.text);
}

} // namespace

bool QtPrinter::printText(const PrintedText& text, const PrintChoice& choice, QString* error)
{
    const auto fail = [error](const QString& reason) {
        if (error)
            *error = reason;
        return false;
    };

    QPrinter printer(QPrinter::HighResolution);
    if (!choice.outputFile.isEmpty())
        printer.setOutputFileName(choice.outputFile);
    else
        printer.setPrinterName(choice.printerName);
    if (choice.paper.isValid())
        printer.setPageSize(choice.paper);
    printer.setPageOrientation(QPageLayout::Portrait);

    // A printer that makes copies itself gets the count; into a file (PDF)
    // the copies are drawn here, as whole sets or sheet by sheet.
    const int copies = std::max(choice.copies, 1);
    printer.setCopyCount(copies);
    printer.setCollateCopies(choice.collate);
    const int drawnCopies = printer.supportsMultipleCopies() ? 1 : copies;

    QList<const PrintedSheet*> order;
    const int sets = choice.collate ? drawnCopies : 1;
    const int repeats = choice.collate ? 1 : drawnCopies;
    for (int set = 0; set < sets; ++set)
        for (const PrintedSheet& sheet : text.sheets)
            for (int r = 0; r < repeats; ++r)
                order.append(&sheet);
    if (order.isEmpty())
        return true;

    QPainter painter;
    if (!painter.begin(&printer))
        return fail(printer.outputFileName().isEmpty()
                        ? QStringLiteral("The printer could not be started.")
                        : QStringLiteral("The file %1 could not be written.")
                              .arg(printer.outputFileName()));
    // Real size, shrunk to fit a printable area smaller than the sheet.
    const QRect area = painter.viewport();
    const double realSize = printer.resolution() / TwipsPerInch;
    const double dotsPerTwip =
        std::min({realSize, area.width() / double(std::max(text.sheetTwips.width(), 1)),
                  area.height() / double(std::max(text.sheetTwips.height(), 1))});
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (i > 0 && !printer.newPage()) {
            painter.end();
            return fail(QStringLiteral("The printer stopped before the last page."));
        }
        painter.save();
        painter.scale(dotsPerTwip, dotsPerTwip);
        drawSheet(painter, text.font, *order[i]);
        painter.restore();
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return fail(QStringLiteral("The pages could not be printed."));
    return true;
}

} // namespace platform
