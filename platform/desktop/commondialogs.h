// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPageSize>
#include <QString>

#include <optional>

class QWidget;

namespace platform {

// The standard dialogs. Each returns nothing when the reader cancels.

struct SaveFileRequest {
    QString title;
    QString initialFolder;
    QString filter; // as QFileDialog takes it: "Text files (*.txt)"; ";;" between several
    // The name the dialog proposes in the initial folder, if any.
    QString proposedName = {};
    // Whether a name typed without an extension gets the chosen filter's.
    bool addsExtension = false;

    bool operator==(const SaveFileRequest&) const = default;
};

struct OpenFileRequest {
    QString title;
    QString initialFolder;
    QString filter;

    bool operator==(const OpenFileRequest&) const = default;
};

struct PrintChoice {
    QString printerName;
    int copies = 1;
    // Set instead of a printer when the reader chose to print into a file.
    QString outputFile;
    // Several copies come as whole sets, in order, rather than each sheet
    // repeated before the next.
    bool collate = true;
    // The paper chosen for the printer; invalid for the printer's own.
    QPageSize paper{};

    bool operator==(const PrintChoice&) const = default;
};

struct FontChoice {
    QString face;
    double size = 12;
    bool bold = false;
    bool italic = false;

    bool operator==(const FontChoice&) const = default;
};

class CommonDialogs {
public:
    virtual ~CommonDialogs() = default;
    // The file name as the reader typed or picked it: no extension is added
    // and an existing file is not questioned here (the caller asks).
    virtual std::optional<QString> saveFileName(QWidget* parent,
                                                const SaveFileRequest& request) = 0;
    // An existing file the reader picks to read.
    virtual std::optional<QString> openFileName(QWidget* parent,
                                                const OpenFileRequest& request) = 0;
    // An existing folder the reader picks (the notes folder).
    virtual std::optional<QString> chooseFolder(QWidget* parent, const OpenFileRequest& request) = 0;
    // Offers `copies` as the number of copies.
    virtual std::optional<PrintChoice> choosePrinter(QWidget* parent, int copies) = 0;
    // Opens on the face `initial.face` is drawn in; when the reader picks
    // that face, the answer keeps `initial.face` as its name.
    virtual std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial) = 0;
    // Colours as red + 256 * green + 65536 * blue.
    virtual std::optional<qint32> chooseColor(QWidget* parent, qint32 initial) = 0;
};

} // namespace platform
