// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QSize>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace platform {
class Platform;
}

namespace annotations {

class NotesInStepKeeper;

// File > "Notes &Folder...": the folder the notes are kept in step through,
// "Browse..." to choose it, "Stop" to keep them on this machine only, and
// what is known of the other machines (name, last change seen). Modeless
// and fixed in size.
class NotesFolderWindow : public QDialog {
    Q_OBJECT
public:
    NotesFolderWindow(platform::Platform& platform, NotesInStepKeeper& keeper, QWidget* mainWindow);

    static inline const QString Caption = QStringLiteral("Notes Folder");
    static constexpr QSize SizeTwips{7200, 4080};

    // Shows the window, or brings the open one to the front.
    static NotesFolderWindow* showFor(platform::Platform& platform, NotesInStepKeeper& keeper,
                                      QWidget& mainWindow);

private:
    void browse();
    void stop();
    void showState();

    platform::Platform& m_platform;
    NotesInStepKeeper& m_keeper;
    QLineEdit* m_txtFolder;
    QPushButton* m_cmdBrowse;
    QPushButton* m_cmdStop;
    QLabel* m_lblState;
    QTreeWidget* m_lstMachines;
    QPushButton* m_cmdConflicts;
};

} // namespace annotations
