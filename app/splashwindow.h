#pragma once

#include <QWidget>

namespace platform {
class Desktop;
}

// The borderless window that carries the program's title while the main
// window loads.
class SplashWindow : public QWidget {
    Q_OBJECT
public:
    explicit SplashWindow(const platform::Desktop& desktop);

protected:
    void showEvent(QShowEvent* event) override;
};
