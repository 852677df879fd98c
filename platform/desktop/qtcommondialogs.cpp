#include "qtservices.h"

#include "rgbvalue.h"

#include <QColorDialog>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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
    const QString start = request.proposedName.isEmpty()
                              ? request.initialFolder
                              : QDir(request.initialFolder).filePath(request.proposedName);
    QString chosenFilter;
    QString name = QFileDialog::getSaveFileName(parent, request.title, start, request.filter,
                                                &chosenFilter, QFileDialog::DontConfirmOverwrite);
    if (name.isEmpty())
        return std::nullopt;
    if (request.addsExtension && QFileInfo(name).suffix().isEmpty()) {
        // "Text (*.txt)" gives ".txt".
        static const QRegularExpression pattern(QStringLiteral("\\*(\\.[^ )]+)"));
        const QRegularExpressionMatch extension = pattern.match(chosenFilter);
        if (extension.hasMatch())
            name += extension.captured(1);
    }
    return name;
}

std::optional<QString> QtCommonDialogs::openFileName(QWidget* parent,
                                                     const OpenFileRequest& request)
{
    const QString name =
        QFileDialog::getOpenFileName(parent, request.title, request.initialFolder, request.filter);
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
    font.setFamily(QFontInfo(font).family());
    bool chosen = false;
    const QFont picked = QFontDialog::getFont(&chosen, font, parent);
    if (!chosen)
        return std::nullopt;
    return FontChoice{picked.family(), picked.pointSizeF(), picked.bold(), picked.italic()};
}

std::optional<qint32> QtCommonDialogs::chooseColor(QWidget* parent, qint32 initial)
{
    const QColor picked = QColorDialog::getColor(colorFromRgbValue(initial), parent);
    if (!picked.isValid())
        return std::nullopt;
    return rgbValueFromColor(picked);
}

} // namespace platform
