// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace platform {
class Desktop;
}

// The borderless window that carries the program's title while the main
// window loads; it gives way to any other window shown meanwhile.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(const platform::Desktop& desktop);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
};
