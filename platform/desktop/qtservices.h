// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "commondialogs.h"
#include "desktop.h"
#include "messagebox.h"
#include "printer.h"

namespace platform {

// The services of the running program on Qt's widgets, dialogs, printing
// and clipboard. createQtPlatform() puts them together.

class QtMessageBox final : public MessageBox {
public:
    // Escape or closing the box answers No to a question, Ok otherwise.
    MessageAnswer show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                       MessageButtons buttons) override;
};

class QtCommonDialogs final : public CommonDialogs {
public:
    std::optional<QString> saveFileName(QWidget* parent, const SaveFileRequest& request) override;
    std::optional<QString> openFileName(QWidget* parent, const OpenFileRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* parent, const OpenFileRequest& request) override;
    std::optional<PrintChoice> choosePrinter(QWidget* parent, int copies) override;
    std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial) override;
    std::optional<qint32> chooseColor(QWidget* parent, qint32 initial) override;
};

class QtPrinter final : public Printer {
public:
    bool printText(const PrintedText& text, const PrintChoice& choice, QString* error) override;
};

class QtDesktop final : public Desktop {
public:
    // While it lives, a wait for the rest of the book shows the hourglass.
    QtDesktop();
    ~QtDesktop() override;
    QtDesktop(const QtDesktop&) = delete;
    QtDesktop& operator=(const QtDesktop&) = delete;

    void clearClipboard() override;
    void setClipboardText(const QString& text) override;

    int screenWidthTwips() const override;
    int screenHeightTwips() const override;
    QPoint screenOriginTwips() const override;
    bool placesWindows() const override;
    // Repeated calls with the same value change nothing, so one call with
    // false always brings the normal pointer back.
    void setBusyPointer(bool busy) override;

    void beep() override;
    void processEvents() override;
    void showPendingWindows() override;
    QDate today() const override;

private:
    bool m_busy = false;
    bool m_busyPointerShown = false; // the override cursor is ours to take back
};

} // namespace platform
