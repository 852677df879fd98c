// SPDX-License-Identifier: GPL-3.0-or-later
#include "modaldialog.h"

#include <QDialog>
#include <QEvent>
#include <QList>
#include <QPointer>

namespace platform {
namespace {

// Holds back the close and the deletion of the opener's windows while the
// dialog is up, and carries them out once it is down.
class OpenerWindows : public QObject {
public:
    OpenerWindows(QDialog& dialog, QWidget* opener)
        : m_dialog(&dialog)
    {
        for (QWidget* window = opener ? opener->window() : nullptr; window;
             window = window->parentWidget() ? window->parentWidget()->window() : nullptr) {
            window->installEventFilter(this);
            m_windows.append(window);
        }
    }

    ~OpenerWindows() override
    {
        for (const QPointer<QWidget>& window : std::as_const(m_windows))
            if (window)
                window->removeEventFilter(this);
        // Queued, so that each runs once the handler that opened the dialog
        // has returned to the event loop; dropped with a window gone by then.
        for (const QPointer<QWidget>& window : std::as_const(m_closeAsked))
            if (window)
                QMetaObject::invokeMethod(window, &QWidget::close, Qt::QueuedConnection);
        for (const QPointer<QWidget>& window : std::as_const(m_deleteAsked))
            if (window)
                window->deleteLater();
    }

    OpenerWindows(const OpenerWindows&) = delete;
    OpenerWindows& operator=(const OpenerWindows&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QList<QPointer<QWidget>>* held = event->type() == QEvent::Close            ? &m_closeAsked
                                         : event->type() == QEvent::DeferredDelete ? &m_deleteAsked
                                                                                   : nullptr;
        if (!held)
            return false;
        auto* window = static_cast<QWidget*>(watched);
        if (!held->contains(window))
            held->append(window);
        event->ignore();
        if (m_dialog)
            m_dialog->reject();
        return true;
    }

private:
    QPointer<QDialog> m_dialog;
    QList<QPointer<QWidget>> m_windows;
    QList<QPointer<QWidget>> m_closeAsked;
    QList<QPointer<QWidget>> m_deleteAsked;
};

} // namespace

int runModal(QDialog& dialog, QWidget* opener)
{
    const OpenerWindows kept(dialog, opener);
    return dialog.exec();
}

} // namespace platform
