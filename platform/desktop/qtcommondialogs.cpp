// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtservices.h"

#include "modaldialog.h"
#include "rgbvalue.h"

#include <QColorDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QFontInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QRegularExpression>

namespace platform {

std::optional<QString> QtCommonDialogs::saveFileName(QWidget* parent,
                                                     const SaveFileRequest& request)
{
    const QString start = request.proposedName.isEmpty()
                              ? request.initialFolder
                              : QDir(request.initialFolder).filePath(request.proposedName);
    QFileDialog dialog(parent, request.title, start, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The callers ask before replacing a file, so the dialog does not.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (runModal(dialog, parent) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    QString name = dialog.selectedFiles().constFirst();
    if (request.addsExtension && QFileInfo(name).suffix().isEmpty()) {
        // "Text (*.txt)" gives ".txt".
        static const QRegularExpression pattern(QStringLiteral("\\*(\\.[^ )]+)"));
        const QRegularExpressionMatch extension = pattern.match(dialog.selectedNameFilter());
        if (extension.hasMatch())
            name += extension.captured(1);
    }
    return name;
}

std::optional<QString> QtCommonDialogs::openFileName(QWidget* parent,
                                                     const OpenFileRequest& request)
{
    QFileDialog dialog(parent, request.title, request.initialFolder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (runModal(dialog, parent) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<QString> QtCommonDialogs::chooseFolder(QWidget* parent, const OpenFileRequest& request)
{
    QFileDialog dialog(parent, request.title, request.initialFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (runModal(dialog, parent) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

std::optional<PrintChoice> QtCommonDialogs::choosePrinter(QWidget* parent, int copies)
{
    QPrinter printer;
    printer.setCopyCount(copies);
    QPrintDialog dialog(&printer, parent);
    if (runModal(dialog, parent) != QDialog::Accepted)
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
    QFontDialog dialog(font, parent);
    if (runModal(dialog, parent) != QDialog::Accepted)
        return std::nullopt;
    const QFont picked = dialog.selectedFont();
    // The face the offered name is drawn in is that name to the reader:
    // picking it keeps the name, so that OK without a change changes
    // nothing.
    const QString face = picked.family() == drawn ? initial.face : picked.family();
    return FontChoice{face, picked.pointSizeF(), picked.bold(), picked.italic()};
}

std::optional<qint32> QtCommonDialogs::chooseColor(QWidget* parent, qint32 initial)
{
    QColorDialog dialog(colorFromRgbValue(initial), parent);
    if (runModal(dialog, parent) != QDialog::Accepted || !dialog.selectedColor().isValid())
        return std::nullopt;
    return rgbValueFromColor(dialog.selectedColor());
}

} // namespace platform
