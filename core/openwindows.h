// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// A fixed-size dialog with a title bar and a close box and no minimise or
// maximise button; owned by the main window, it has no task-bar entry.
inline constexpr Qt::WindowFlags FixedDialogFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                                    Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                                    Qt::WindowCloseButtonHint;

// The same with a title bar only: no control menu and no close box.
inline constexpr Qt::WindowFlags NoCloseBoxDialogFlags =
    Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// The open window of that kind among the main window's own, or nullptr. A
// window that was closed is hidden until its deletion runs, and does not
// count.
template <typename Window>
Window* findOpenDialog(QWidget& mainWindow)
{
    for (Window* open : mainWindow.findChildren<Window*>(Qt::FindDirectChildrenOnly)) {
        if (open->isVisible())
            return open;
    }
    return nullptr;
}
