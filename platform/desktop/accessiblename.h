// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessible>
#include <QString>

class QLabel;
class QWidget;

namespace platform {

// The names a screen reader says for the controls. Every input, button,
// list and scroll bar of a window gets one: a button its caption, an input
// its label or the caption of the frame it stands in.

// A caption as it is read: without the access key marker ("&Headers" reads
// "Headers", "&&" reads "&").
QString readableCaption(const QString& caption);

// Names a control by a caption. The parts a control is built from are named
// with it: the list and typing field of a combo box, the scroll bars of a
// text box.
void setAccessibleCaption(QWidget* control, const QString& caption);

// Names an input by the caption of the frame (group box) it stands in.
// Does nothing for a control outside any frame.
void nameAfterFrame(QWidget* input);

// Names an input by its label, and makes the label its buddy, so that the
// label's access key, if it has one, moves the focus to the input.
void nameAfterLabel(QLabel* label, QWidget* input);

} // namespace platform

namespace platform {

// Gives a control the role a screen reader announces for it, where its
// class would say something else (a frame drawn as a bar of buttons is a
// tool bar; a bar drawn as a button that the reader drags is a splitter).
// Given before anything else, as the control is made, since a screen reader
// listening asks for a control's role at once.
void setAccessibleRole(QWidget* control, QAccessible::Role role);

// Tells a screen reader each time the window's caption changes, so that it
// says the new one (the main window's caption names the page on screen).
void announceCaptionChanges(QWidget* window);

} // namespace platform
