// SPDX-License-Identifier: GPL-3.0-or-later
#include "windowfocus.h"

#include <QWidget>

namespace platform {

// Shows, raises and activates the control's window first, and only then focuses the control
// itself.
void giveFocus(QWidget* control)
{
    QWidget* window = control->window();
    window->show();
    window->raise();
    window->activateWindow();
    control->setFocus(Qt::OtherFocusReason);
}

} // namespace platform
