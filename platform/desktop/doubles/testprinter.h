// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/printer.h"

#include <QList>

#include <optional>

namespace platform {

// Keeps every print job it is given instead of printing it.
class TestPrinter final : public Printer {
public:
    struct Job {
        PrintedText text;
        PrintChoice choice;
    };

    bool printText(const PrintedText& text, const PrintChoice& choice, QString* error) override
    {
        if (m_failure) {
            if (error)
                *error = *m_failure;
            return false;
        }
        m_jobs.append({text, choice});
        return true;
    }

    // From now on every job fails with `error` and none is kept.
    void failWith(const QString& error) { m_failure = error; }

    const QList<Job>& jobs() const { return m_jobs; }

private:
    QList<Job> m_jobs;
    std::optional<QString> m_failure;
};

} // namespace platform
