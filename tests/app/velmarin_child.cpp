// SPDX-License-Identifier: GPL-3.0-or-later
// The real program, driven from inside for the tests that end it from
// outside. Once the first page is up it types VELMARIN_CHILD_TYPE into the
// note box with real key events and prints "typed"; with VELMARIN_CHILD_CLOSE
// set it then closes the window. Every message box is printed as
// "message: <text>" (line breaks as \n) and answered Yes, No (as
// VELMARIN_CHILD_ANSWER says: "yes", "no", "none" to leave every box up, or
// "questions-up" to answer only the boxes with OK) or OK. With VELMARIN_CHILD_SIGNAL_AT_SPLASH set
// it sends itself SIGTERM as the splash window is shown. It prints "splash
// painted" at the splash window's first paint and "main window shown" when
// the main window is shown.

#include "app/startup.h"

#include "platform/desktop/platform.h"
#include "platform/desktop/textbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <cstdio>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

QWidget* mainWindowWithPage()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->objectName() == QLatin1String("frmMain") && window->isVisible() &&
            window->windowTitle().startsWith(QLatin1String("Velmarin -")))
            return window;
    return nullptr;
}

void answer(QMessageBox* box)
{
    static QMessageBox* leftUp = nullptr;
    if (box == leftUp)
        return;
    QString text = box->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\\n"));
    say(QStringLiteral("message: ") + text);
    const QString policy = qEnvironmentVariable("VELMARIN_CHILD_ANSWER");
    if (policy == QLatin1String("none") ||
        (policy == QLatin1String("questions-up") && box->button(QMessageBox::Yes))) {
        leftUp = box;
        return;
    }
    const bool no = qEnvironmentVariable("VELMARIN_CHILD_ANSWER") == QLatin1String("no");
    QAbstractButton* button = box->button(no ? QMessageBox::No : QMessageBox::Yes);
    if (!button)
        button = box->button(QMessageBox::Ok);
    if (button)
        button->click();
}

// Sends SIGTERM to this process when the splash window is shown.
class SignalAtSplash : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show &&
            watched->objectName() == QLatin1String("frmSplash")) {
            qApp->removeEventFilter(this);
            ::raise(SIGTERM);
        }
        return QObject::eventFilter(watched, event);
    }
};

// Prints when the splash is first painted and when the main window shows,
// and the main window's size when it is shown and when it is first painted.
class StartWatch : public QObject {
public:
    bool mainWindowPainted() const { return m_mainPainted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && event->type() == QEvent::Paint && !m_splashPainted &&
            widget->window()->objectName() == QLatin1String("frmSplash")) {
            m_splashPainted = true;
            say(QStringLiteral("splash painted"));
        }
        if (widget && event->type() == QEvent::Show && !m_mainShown &&
            widget->objectName() == QLatin1String("frmMain")) {
            m_mainShown = true;
            say(QStringLiteral("main window shown"));
            say(QStringLiteral("main window shown at %1 x %2")
                    .arg(widget->width())
                    .arg(widget->height()));
        }
        if (widget && event->type() == QEvent::Paint && m_mainShown && !m_mainPainted &&
            widget->window()->objectName() == QLatin1String("frmMain")) {
            m_mainPainted = true;
            say(QStringLiteral("main window painted at %1 x %2")
                    .arg(widget->window()->width())
                    .arg(widget->window()->height()));
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_splashPainted = false;
    bool m_mainShown = false;
    bool m_mainPainted = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("morvak"));
    const auto platform = platform::createQtPlatform();

    bool done = false;
    StartWatch startWatch;
    QTimer driver;
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&done, &startWatch] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            answer(box);
            return;
        }
        QWidget* window = mainWindowWithPage();
        if (done || !window || QApplication::activeModalWidget())
            return;
        // On a real display the window is closed once it has shown its page.
        const bool closing = qEnvironmentVariableIsSet("VELMARIN_CHILD_CLOSE");
        if (closing && QGuiApplication::platformName() == QLatin1String("xcb") &&
            !startWatch.mainWindowPainted())
            return;
        done = true;
        const QString text = qEnvironmentVariable("VELMARIN_CHILD_TYPE");
        if (!text.isEmpty()) {
            auto* note = window->findChild<platform::TextBox*>(QStringLiteral("txtNote"));
            note->setFocus();
            note->selectAll();
            QTest::keyClicks(note, text);
            say(QStringLiteral("typed"));
        }
        if (closing)
            QTimer::singleShot(0, window, &QWidget::close);
    });
    driver.start();
    app.installEventFilter(&startWatch);
    SignalAtSplash signalAtSplash;
    if (qEnvironmentVariableIsSet("VELMARIN_CHILD_SIGNAL_AT_SPLASH"))
        app.installEventFilter(&signalAtSplash);
    return runVelmarin(*platform);
}
