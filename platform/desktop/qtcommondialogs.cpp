#include "qtservices.h"

#include "rgbvalue.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QFontInfo>
#include <QFontDialog>
#include <QPrintDialog>
#include <QPrinter>

namespace platform {

std::optional<QString> QtCommonDialogs::saveFileName(QWidget* parent,
                                                     const SaveFileRequest& request)
{
    // The callers ask before replacing a file, so the dialog does not.
    const QString name =
        QFileDialog::getSaveFileName(parent, request.title, request.initialFolder, request.filter,
                                     nullptr, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty())
        return std::nullopt;
    return name;
}

std::optional<PrintChoice> QtCommonDialogs::choosePrinter(QWidget* parent, int copies)
{
    QPrinter printer;
    printer.setCopyCount(copies);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return PrintChoice{printer.printerName(), printer.copyCount(), printer.outputFileName(),
                       printer.collateCopies(), printer.pageLayout().pageSize()};
}

std::optional<FontChoice> QtCommonDialogs::chooseFont(QWidget* parent, const FontChoice& initial)
{
    QFont font(initial.face);
    if (initial.size > 0)
        font.setPointSizeF(initial.size);
    font.setBold(initial.bold);
    font.setItalic(initial.italic);
    // The picker lists installed families only; a face the system stands in
    // for ("Times New Roman" drawn in Liberation Serif) would otherwise open
    // it on the first family and style of the list.
    const QString drawn = QFontInfo(font).family();
    font.setFamily(drawn);
    bool chosen = false;
    const QFont picked = QFontDialog::getFont(&chosen, font, parent);
    if (!chosen)
        return std::nullopt;
    // The face the offered name is drawn in is that name to the reader:
    // picking it keeps the name, so that OK without a change changes
    // nothing.
    const QString face = picked.family() == drawn ? initial.face : picked.family();
    return FontChoice{face, picked.pointSizeF(), picked.bold(), picked.italic()};
}

std::optional<qint32> QtCommonDialogs::chooseColor(QWidget* parent, qint32 initial)
{
    const QColor picked = QColorDialog::getColor(colorFromRgbValue(initial), parent);
    if (!picked.isValid())
        return std::nullopt;
    return rgbValueFromColor(picked);
}

} // namespace platform
