#pragma once

#include "platform/printer.h"

#include <QList>

#include <optional>

namespace platform {

// Keeps every page it is given instead of printing it.
class TestPrinter final : public Printer {
public:
    struct Printed {
        QImage page;
        PrintChoice choice;
    };

    bool printPage(const QImage& page, const PrintChoice& choice, QString* error) override
    {
        if (m_failure) {
            if (error)
                *error = *m_failure;
            return false;
        }
        m_printed.append({page, choice});
        return true;
    }

    // From now on every page fails with `error` and none is kept.
    void failWith(const QString& error) { m_failure = error; }

    const QList<Printed>& printed() const { return m_printed; }

private:
    QList<Printed> m_printed;
    std::optional<QString> m_failure;
};

} // namespace platform
