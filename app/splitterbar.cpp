// SPDX-License-Identifier: GPL-3.0-or-later
#include "splitterbar.h"

#include "platform/desktop/accessiblename.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

SplitterBar::SplitterBar(const QString& caption, QWidget* parent)
    : QAbstractButton(parent)
{
    // The role first: a screen reader listening meets the bar as it is made.
    platform::setAccessibleRole(this, QAccessible::Splitter);
    setText(caption);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    platform::setAccessibleCaption(this, caption);
}

void SplitterBar::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton button;
    button.initFrom(this);
    button.text = text();
    button.state |= isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    painter.drawControl(QStyle::CE_PushButton, button);
    // The focus shows plainly: the arrows move the bar only while it has it.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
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

void SplitterBar::keyPressEvent(QKeyEvent* event)
{
    // Nor does a key press it (Space included); the arrows move it.
    switch (event->key()) {
    case Qt::Key_Up: emit stepped(-1); break;
    case Qt::Key_Down: emit stepped(1); break;
    default: QWidget::keyPressEvent(event); return;
    }
    event->accept();
}

void SplitterBar::keyReleaseEvent(QKeyEvent* event)
{
    QWidget::keyReleaseEvent(event);
}
