// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/usersettings.h"

#include <QDialog>

#include <array>
#include <functional>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;

namespace platform {
class Platform;
}

namespace options {

// What the options dialog needs of the main window when the reader confirms.
struct DisplayShell {
    // Restyles the page and note boxes and composes the page again.
    std::function<void()> ApplyDisplaySettings;
    // Marks only that item of the "Sections per page" menu.
    std::function<void(int sections)> markSectionsPerPage;
};

// The options dialog: the reader tries font, colours and sections per page
// on a sample, working on a copy of the display settings that "&Ok" copies
// back whole. Any other way out, including another window of the program
// becoming active, drops the copy.
class OptionsDialog : public QDialog {
    Q_OBJECT
public:
    OptionsDialog(platform::Platform& platform, DisplaySettings& display, DisplayShell shell,
                  QWidget* parent);

    static constexpr QSize SizeTwips{5475, 2310};

    const DisplaySettings& workingCopy() const { return m_working; }

    // Fills the dialog from the reader's settings.
    void SetControls();
    // Shows the working copy's font and colours on the sample.
    void FormatSample();

    void cmdChangeFont_Click();
    void cmdColor_Click();
    void cmdBackColor_Click();
    // "&Ok" (0) and "&Cancel" (1).
    void cmdOptions_Click(int index);

private:
    void cboParagraphsPerPage_Click();
    void chooseColor(qint32 DisplaySettings::*field);

    platform::Platform& m_platform;
    DisplaySettings& m_display;
    DisplayShell m_shell;
    DisplaySettings m_working;
    bool m_pickerOpen = false;

    QComboBox* m_cboParagraphsPerPage;
    QLineEdit* m_txtSample;
    std::array<QPushButton*, 2> m_cmdOptions;
};

// Tools > "&Options...": shows the options dialog, or brings the open one to
// the front.
OptionsDialog* showOptions(platform::Platform& platform, DisplaySettings& display,
                           DisplayShell shell, QWidget& mainWindow);

} // namespace options
