// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/messagebox.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <functional>

namespace platform {

// Records every message box and answers at once, showing nothing. A box with
// an Ok button answers Ok. A Yes/No question takes the next scripted answer,
// or Yes when none is left.
class TestMessageBox final : public MessageBox {
public:
    struct Shown {
        QPointer<QWidget> parent;
        QString title;
        QString text;
        MessageIcon icon = MessageIcon::None;
        MessageButtons buttons = MessageButtons::Ok;
    };

    MessageAnswer show(QWidget* parent, const QString& title, const QString& text, MessageIcon icon,
                       MessageButtons buttons) override;

    // Queues the answer (Yes or No) of the next question not yet answered.
    void answerNextQuestion(MessageAnswer answer);
    int unusedAnswers() const { return int(m_answers.size()); }

    const QList<Shown>& shown() const { return m_shown; }
    QStringList texts() const;

    // Runs while a box is up, before it answers: the moment at which the
    // program waits for the reader.
    std::function<void(const Shown&)> onShow;

private:
    QList<Shown> m_shown;
    std::deque<MessageAnswer> m_answers;
};

} // namespace platform
