#pragma once

#include <QString>

#include <optional>

class QWidget;

namespace platform {

// The standard dialogs. Each returns nothing when the reader cancels.

struct SaveFileRequest {
    QString title;
    QString initialFolder;
    QString filter; // as QFileDialog takes it: "Text files (*.txt)"
};

struct PrintChoice {
    QString printerName;
    int copies = 1;
};

struct FontChoice {
    QString face;
    double size = 12;
    bool bold = false;
    bool italic = false;
};

class CommonDialogs {
public:
    virtual ~CommonDialogs() = default;
    virtual std::optional<QString> saveFileName(QWidget* parent, const SaveFileRequest& request) = 0;
    virtual std::optional<PrintChoice> choosePrinter(QWidget* parent, int copies) = 0;
    virtual std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial) = 0;
    // Colours as red + 256 * green + 65536 * blue.
    virtual std::optional<qint32> chooseColor(QWidget* parent, qint32 initial) = 0;
};

} // namespace platform
