// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform {

// Turns SIGTERM, SIGHUP, SIGINT and SIGQUIT (a logout, kill, Ctrl+C in a
// terminal) into the Qt signal received() on the GUI thread, so the program
// can end as when its window is closed. The handler itself only writes the
// signal's number to a pipe; a socket notifier reads it in the event loop.
// SIGPIPE is ignored meanwhile. One instance at a time; the default handlers
// come back when it goes.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Whether a signal has come: one that came while the program was still
    // starting had nobody listening yet.
    bool hasReceived() const { return m_received; }

signals:
    void received(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* m_notifier = nullptr;
    bool m_received = false;
};

} // namespace platform
