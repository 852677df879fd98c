/*
 * Prints one image as one page through a QPainter on a QPrinter. The printer is set up before
 * painting begins, and the image is then sized from its own resolution and shrunk if it overflows.
 */
#include "qtservices.h"

#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace platform {
namespace {

// The image's size on paper, in printer dots.
QSizeF printedSize(const QImage& page, int printerDpi)
{
    // An image without a resolution counts as 96 dots per inch: 960 pixels at 600 printer dots per
    // inch become 6000 dots.
    constexpr double InchesPerMetre = 1.0 / 0.0254;
    const double dpiX = page.dotsPerMeterX() > 0 ? page.dotsPerMeterX() / InchesPerMetre : 96.0;
    const double dpiY = page.dotsPerMeterY() > 0 ? page.dotsPerMeterY() / InchesPerMetre : 96.0;
    return {page.width() * printerDpi / dpiX, page.height() * printerDpi / dpiY};
}

} // namespace

bool QtPrinter::printPage(const QImage& page, const PrintChoice& choice, QString* error)
{
    QPrinter printer(QPrinter::HighResolution);
    if (!choice.outputFile.isEmpty())
        printer.setOutputFileName(choice.outputFile);
    else
        printer.setPrinterName(choice.printerName);
    printer.setCopyCount(std::max(choice.copies, 1));
    printer.setPageOrientation(QPageLayout::Portrait);

    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("The printer could not be started.");
        return false;
    }
    const QRect area = painter.viewport();
    QSizeF size = printedSize(page, printer.resolution());
    // Shrinking keeps the proportions: 6000 x 6000 in an area of 4800 x 6600 becomes 4800 x 4800.
    if (size.width() > area.width() || size.height() > area.height())
        size.scale(area.size(), Qt::KeepAspectRatio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRectF(QPointF(0, 0), size), page);
    // Ending the painter finishes the job, so an error can still show up here after drawing.
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("The page could not be printed.");
        return false;
    }
    return true;
}

} // namespace platform
