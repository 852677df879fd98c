// SPDX-License-Identifier: GPL-3.0-or-later
#include "testdialogs.h"

namespace platform {
namespace {

// Stands in for the standard dialogs without showing any. Each method records its request, then
// takes the next answer from the front of that dialog's own queue, so answers come out in the
// order they were queued and one kind of dialog never uses up another's.
template <typename Answer>
std::optional<Answer> takeNext(std::deque<std::optional<Answer>>& answers)
{
    std::optional<Answer> answer;
    if (!answers.empty()) {
        // A queued empty optional comes out the same as an exhausted queue: as a dialog the reader
        // cancelled.
        answer.swap(answers.front());
        answers.pop_front();
    }
    return answer;
}

} // namespace

std::optional<QString> TestDialogs::saveFileName(QWidget*, const SaveFileRequest& request)
{
    m_saveRequests.append(request);
    return takeNext(m_saveAnswers);
}

std::optional<QString> TestDialogs::openFileName(QWidget*, const OpenFileRequest& request)
{
    m_openRequests.append(request);
    return takeNext(m_openAnswers);
}

std::optional<QString> TestDialogs::chooseFolder(QWidget*, const OpenFileRequest& request)
{
    m_folderRequests.append(request);
    return takeNext(m_folderAnswers);
}

std::optional<PrintChoice> TestDialogs::choosePrinter(QWidget*, int copies)
{
    m_printRequests.append(copies);
    return takeNext(m_printAnswers);
}

std::optional<FontChoice> TestDialogs::chooseFont(QWidget*, const FontChoice& initial)
{
    m_fontRequests.append(initial);
    return takeNext(m_fontAnswers);
}

std::optional<qint32> TestDialogs::chooseColor(QWidget*, qint32 initial)
{
    m_colorRequests.append(initial);
    return takeNext(m_colorAnswers);
}

} // namespace platform
