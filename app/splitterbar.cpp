#include "splitterbar.h"

#include <QMouseEvent>

SplitterBar::SplitterBar(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
{
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

void SplitterBar::mouseMoveEvent(QMouseEvent* event)
{
    emit pointerMoved(int(event->position().y()), event->buttons());
    event->accept();
}

void SplitterBar::mouseReleaseEvent(QMouseEvent* event)
{
    // The bar is not a command: a release never clicks it.
    setDown(false);
    emit buttonReleased(event->button());
    event->accept();
}
