// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace platform {
class Platform;
}

namespace annotations {

class NotesInStepKeeper;

// "Notes Changed on Two Machines": each note (or bookmark) changed on two
// machines before either saw the other, with the text shown now (the later
// by the clock) and the one kept from the other machine. The reader keeps
// the one, the other, or both joined; until then both stay in the notes
// folder. Modeless; it follows each merge.
class TwoMachinesWindow : public QDialog {
    Q_OBJECT
public:
    TwoMachinesWindow(platform::Platform& platform, NotesInStepKeeper& keeper, QWidget* mainWindow);

    static inline const QString Caption = QStringLiteral("Notes Changed on Two Machines");

    // Shows the window, or brings the open one to the front.
    static TwoMachinesWindow* showFor(platform::Platform& platform, NotesInStepKeeper& keeper,
                                      QWidget& mainWindow);

    // What keeping both gives: the texts one after the other, a blank line
    // between them, the one shown now first.
    static QString joined(const QStringList& texts);

private:
    enum class Keep { Shown, Other, Both };
    void fill();
    void showSelected();
    // A machine's name for the reader, from its id.
    QString machineName(const QString& id) const;
    void keep(Keep which);

    platform::Platform& m_platform;
    NotesInStepKeeper& m_keeper;
    QListWidget* m_lstConflicts;
    QLabel* m_lblShown;
    QLabel* m_lblOther;
    QPlainTextEdit* m_txtShown;
    QPlainTextEdit* m_txtOther;
    QPushButton* m_cmdKeepShown;
    QPushButton* m_cmdKeepOther;
    QPushButton* m_cmdKeepBoth;
};

} // namespace annotations
