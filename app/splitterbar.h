// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>

// The bar between the page text and the note box: drawn as a button, it is
// a splitter, not a command (nothing presses it). The reader drags it up and down with the mouse, or gives it
// the focus and moves it a step at a time with the arrow keys.
class SplitterBar : public QAbstractButton {
    Q_OBJECT
public:
    explicit SplitterBar(const QString& caption, QWidget* parent = nullptr);

    // How far one arrow key moves the bar.
    static constexpr int StepTwips = 240;

signals:
    // The pointer moved over the bar; y is its position within the bar, in
    // pixels.
    void pointerMoved(int y, Qt::MouseButtons buttons);
    void buttonReleased(Qt::MouseButton button);
    // An arrow key: steps down (positive) or up (negative).
    void stepped(int steps);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};
