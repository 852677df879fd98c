// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;

namespace platform {
class Desktop;
}

// The about window: the program's title and a Close button. It closes
// itself as soon as another window of the program becomes active.
class AboutWindow : public QDialog {
    Q_OBJECT
public:
    AboutWindow(const platform::Desktop& desktop, QWidget* parent);
};
