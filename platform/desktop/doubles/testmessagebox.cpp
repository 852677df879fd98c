// SPDX-License-Identifier: GPL-3.0-or-later
#include "testmessagebox.h"

namespace platform {

// Plays a message box for tests: show logs the box, runs the onShow hook, then answers without
// waiting. The hook runs before the queue is looked at, so it can still queue the answer to the
// very question it sees.
MessageAnswer TestMessageBox::show(QWidget* parent, const QString& title, const QString& text,
                                   MessageIcon icon, MessageButtons buttons)
{
    m_shown.append({parent, title, text, icon, buttons});
    if (onShow)
        onShow(m_shown.last());
    // Leaves the queue alone, so a scripted answer waits for the next Yes/No question.
    if (buttons == MessageButtons::Ok)
        return MessageAnswer::Ok;
    if (m_answers.empty())
        return MessageAnswer::Yes;
    const MessageAnswer answer = m_answers.front();
    m_answers.pop_front();
    return answer;
}

void TestMessageBox::answerNextQuestion(MessageAnswer answer)
{
    m_answers.push_back(answer);
}

QStringList TestMessageBox::texts() const
{
    QStringList texts;
    for (const Shown& box : m_shown)
        texts << box.text;
    return texts;
}

} // namespace platform
