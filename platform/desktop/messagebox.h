// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Defines the interface for asking or telling the user something: the caller picks an icon and a
// set of buttons, and show returns the answer once the box is done.
class QWidget;

namespace platform {

enum class MessageIcon { None, Information, Question, Exclamation, Critical };
enum class MessageButtons { Ok, YesNo };
// Ok goes with MessageButtons::Ok, Yes and No with YesNo.
enum class MessageAnswer { Ok, Yes, No };

// Modal message boxes.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual MessageAnswer show(QWidget* parent, const QString& title, const QString& text,
                               MessageIcon icon, MessageButtons buttons) = 0;
};

} // namespace platform
