// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/desktop/desktop.h"

#include <QList>

#include <functional>

namespace platform {

// A desktop in memory: a clipboard that keeps its text, a usable screen of
// a size and place the test sets (28800 x 16200 twips, 1920 x 1080 pixels at
// 96 DPI, at the screen's corner, unless set) on which windows place
// themselves unless set otherwise, a busy pointer that records
// each call, counters for the bell and the event processing, and a calendar
// that says what the test sets (1 January 2000 unless set).
class TestDesktop final : public Desktop {
public:
    void clearClipboard() override;
    void setClipboardText(const QString& text) override;
    QString clipboardText() const { return m_clipboardText; }
    int clipboardClears() const { return m_clipboardClears; }

    int screenWidthTwips() const override { return m_screenWidth; }
    int screenHeightTwips() const override { return m_screenHeight; }
    void setScreenSizeTwips(int width, int height);
    QPoint screenOriginTwips() const override { return m_screenOrigin; }
    void setScreenOriginTwips(const QPoint& origin) { m_screenOrigin = origin; }
    // True unless set: a desktop that lets windows place themselves.
    bool placesWindows() const override { return m_placesWindows; }
    void setPlacesWindows(bool places) { m_placesWindows = places; }

    void setBusyPointer(bool busy) override { m_busyCalls.append(busy); }
    const QList<bool>& busyPointerCalls() const { return m_busyCalls; }
    // The pointer as the last call left it.
    bool isBusy() const { return !m_busyCalls.isEmpty() && m_busyCalls.last(); }

    void beep() override { ++m_beeps; }
    int beeps() const { return m_beeps; }

    void processEvents() override;
    // Counted as, and does what, processEvents() does.
    void showPendingWindows() override;
    int processEventsCalls() const { return m_processEventsCalls; }
    // Runs at each processEvents() and showPendingWindows(): what the
    // window system would do then.
    std::function<void()> onProcessEvents;

    QDate today() const override { return m_today; }
    void setToday(const QDate& date) { m_today = date; }

private:
    QString m_clipboardText;
    int m_clipboardClears = 0;
    int m_screenWidth = 28800;
    int m_screenHeight = 16200;
    QPoint m_screenOrigin;
    bool m_placesWindows = true;
    QList<bool> m_busyCalls;
    int m_beeps = 0;
    int m_processEventsCalls = 0;
    QDate m_today{2000, 1, 1};
};

} // namespace platform
