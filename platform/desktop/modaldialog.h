// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QDialog;
class QWidget;

namespace platform {

// Runs `dialog` modally for a handler of `opener` and gives its result.
// The handler goes on after the dialog with its own window, so until the
// dialog ends that window and every window it belongs to stay: a close
// asked of one of them (a press on its Cancel through the screen reader, a
// signal ending the program) first ends the dialog as cancelled, and the
// window closes once the handler has returned. A window deleted by other
// means is deleted then too. A null `opener` keeps nothing.
int runModal(QDialog& dialog, QWidget* opener);

} // namespace platform
