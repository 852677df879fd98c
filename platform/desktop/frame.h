// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QGroupBox>

namespace platform {

// A frame with a caption around a group of controls. It is never a control
// itself: keys go on to the window as if it were not there. (A group box
// takes the keys that press a button as a press of its check box, checkable
// or not; under a theme that counts Enter among them, as the GTK theme
// does, Enter in a text box inside the frame would never reach the window's
// default button.)
class Frame : public QGroupBox {
    Q_OBJECT
public:
    explicit Frame(const QString& caption, QWidget* parent = nullptr);

protected:
    bool event(QEvent* event) override;
};

} // namespace platform
