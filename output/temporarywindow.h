// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <array>

class QPushButton;
struct DisplaySettings;

namespace platform {
class Platform;
class TextBox;
} // namespace platform

namespace output {

// The "Temporary Window": a copy of the page in which the reader selects,
// edits and copies freely. Nothing typed here reaches the page, the note or
// the book; it is lost when the window closes. Enter presses "&Copy", also
// in the text box, where Ctrl+Enter makes a line break; Esc closes.
class TemporaryWindow : public QDialog {
    Q_OBJECT
public:
    // Loads the window (ScreenSetup) with `pageText`; show() shows it.
    TemporaryWindow(platform::Platform& platform, const DisplaySettings& display,
                    const QString& pageText, QWidget* parent);

    static inline const QString CopyRefusal = QStringLiteral("Please highlight some test first");

    platform::TextBox& txtTempWindow() { return *m_txtTempWindow; }

    // "Cl&ose" (0), "&Copy" (1) and "Select &All" (2).
    void cmdTemp_Click(int index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ScreenSetup(const DisplaySettings& display, const QString& pageText);

    platform::Platform& m_platform;
    platform::TextBox* m_txtTempWindow;
    std::array<QPushButton*, 3> m_cmdTemp{};
};

} // namespace output
