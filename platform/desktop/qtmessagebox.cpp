// SPDX-License-Identifier: GPL-3.0-or-later
#include "qtservices.h"

#include "modaldialog.h"

#include <QMessageBox>
#include <QWidget>

namespace platform {
namespace {

QMessageBox::Icon qtIcon(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Exclamation: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

MessageAnswer QtMessageBox::show(QWidget* parent, const QString& title, const QString& text,
                                 MessageIcon icon, MessageButtons buttons)
{
    const bool question = buttons == MessageButtons::YesNo;
    // A box over a window not yet on screen (a start-up message) stands in
    // the middle of the screen instead of where that window will be.
    QWidget* owner = parent && parent->isVisible() ? parent : nullptr;
    QMessageBox box(qtIcon(icon), title, text,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    // The text is the program's own, shown as written.
    box.setTextFormat(Qt::PlainText);
    if (question)
        box.setDefaultButton(QMessageBox::Yes);
    // The handler that asked goes on with its window, whether or not the
    // box stands over it.
    runModal(box, parent);
    if (!question)
        return MessageAnswer::Ok;
    return box.clickedButton() == box.button(QMessageBox::Yes) ? MessageAnswer::Yes
                                                               : MessageAnswer::No;
}

} // namespace platform
