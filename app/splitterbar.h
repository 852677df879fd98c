#pragma once

#include <QPushButton>

// The bar between the page text and the note box: an ordinary button whose
// mouse events let the reader drag it up and down.
class SplitterBar : public QPushButton {
    Q_OBJECT
public:
    explicit SplitterBar(const QString& caption, QWidget* parent = nullptr);

signals:
    // The pointer moved over the bar; y is its position within the bar, in
    // pixels.
    void pointerMoved(int y, Qt::MouseButtons buttons);
    void buttonReleased(Qt::MouseButton button);

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};
