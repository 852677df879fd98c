// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/commondialogs.h"

#include <QList>

#include <deque>

namespace platform {

// Records what each dialog was asked and answers as scripted, showing
// nothing. Each kind of dialog takes its scripted answers first in first
// out; a dialog with no answer left is cancelled, and std::nullopt scripts a
// cancel explicitly.
class TestDialogs final : public CommonDialogs {
public:
    std::optional<QString> saveFileName(QWidget* parent, const SaveFileRequest& request) override;
    std::optional<QString> openFileName(QWidget* parent, const OpenFileRequest& request) override;
    std::optional<QString> chooseFolder(QWidget* parent, const OpenFileRequest& request) override;
    std::optional<PrintChoice> choosePrinter(QWidget* parent, int copies) override;
    std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice& initial) override;
    std::optional<qint32> chooseColor(QWidget* parent, qint32 initial) override;

    void answerSaveFile(std::optional<QString> fileName) { m_saveAnswers.push_back(fileName); }
    void answerOpenFile(std::optional<QString> fileName) { m_openAnswers.push_back(fileName); }
    void answerFolder(std::optional<QString> folder) { m_folderAnswers.push_back(folder); }
    void answerPrinter(std::optional<PrintChoice> choice) { m_printAnswers.push_back(choice); }
    void answerFont(std::optional<FontChoice> font) { m_fontAnswers.push_back(font); }
    void answerColor(std::optional<qint32> color) { m_colorAnswers.push_back(color); }

    const QList<SaveFileRequest>& saveFileRequests() const { return m_saveRequests; }
    const QList<OpenFileRequest>& openFileRequests() const { return m_openRequests; }
    const QList<OpenFileRequest>& folderRequests() const { return m_folderRequests; }
    const QList<int>& printerRequests() const { return m_printRequests; }    // copies offered
    const QList<FontChoice>& fontRequests() const { return m_fontRequests; } // font offered
    const QList<qint32>& colorRequests() const { return m_colorRequests; }   // colour offered

private:
    QList<SaveFileRequest> m_saveRequests;
    QList<OpenFileRequest> m_openRequests;
    QList<OpenFileRequest> m_folderRequests;
    QList<int> m_printRequests;
    QList<FontChoice> m_fontRequests;
    QList<qint32> m_colorRequests;
    std::deque<std::optional<QString>> m_saveAnswers;
    std::deque<std::optional<QString>> m_openAnswers;
    std::deque<std::optional<QString>> m_folderAnswers;
    std::deque<std::optional<PrintChoice>> m_printAnswers;
    std::deque<std::optional<FontChoice>> m_fontAnswers;
    std::deque<std::optional<qint32>> m_colorAnswers;
};

} // namespace platform
