// SPDX-License-Identifier: GPL-3.0-or-later
#include "frame.h"

#include <QEvent>

namespace platform {

// Sends key presses and releases past QGroupBox to QWidget, unless the frame is checkable.
Frame::Frame(const QString& caption, QWidget* parent)
    : QGroupBox(caption, parent)
{
}

bool Frame::event(QEvent* event)
{
    const bool key = event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease;
    // QWidget ignores these keys, so Qt offers them to the parent.
    if (key && !isCheckable())
        return QWidget::event(event);
    return QGroupBox::event(event);
}

} // namespace platform
