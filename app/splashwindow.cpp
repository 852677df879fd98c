// SPDX-License-Identifier: GPL-3.0-or-later
#include "splashwindow.h"

#include "core/apptitle.h"
#include "core/centerform.h"
#include "core/displaystyle.h"

#include "platform/desktop/designedwindow.h"
#include "platform/desktop/accessiblename.h"
#include "platform/desktop/rgbvalue.h"
#include "platform/desktop/twips.h"

#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

// The splash picture: a white panel with a thin rule above and below the
// title.
class SplashPicture : public QWidget {
public:
    explicit SplashPicture(QWidget* parent)
        : QWidget(parent)
    {
        setObjectName(QStringLiteral("Picture1"));
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, platform::colorFromRgbValue(0xFFFFFF));
        setPalette(palette);
    }

protected:
    void paintEvent(QPaintEvent*) override;
};

} // namespace

void SplashPicture::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setPen(QPen(platform::colorFromRgbValue(0x8080FF), 2));
    const int margin = platform::twipsToPixelsX(105);
    const int upper = platform::twipsToPixelsY(420);
    const int lower = platform::twipsToPixelsY(1530);
    painter.drawLine(margin, upper, width() - margin, upper);
    painter.drawLine(margin, lower, width() - margin, lower);
}

// The window manager is bypassed: mapping a window through it costs a
// round trip to it before the window can be painted, and the main window
// waited for that. The X server maps this one at once.
SplashWindow::SplashWindow(const platform::Desktop& desktop)
    : QWidget(nullptr,
              Qt::SplashScreen | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    platform::setFixedSizeTwips(this, {4635, 1815});

    auto* cover = new QPushButton(this);
    cover->setFocusPolicy(Qt::NoFocus);
    platform::setAccessibleCaption(cover, AppTitle);
    platform::setGeometryTwips(cover, {0, 0, 4635, 1800});

    auto* picture = new SplashPicture(this);
    platform::setGeometryTwips(picture, {105, 105, 4425, 1590});

    auto* title = new QLabel(picture);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setAttribute(Qt::WA_TranslucentBackground);
    styleLabel(*title, QStringLiteral("MS Sans Serif"), 18, 0x8080FF);
    platform::setGeometryTwips(title, {105, 525, 4215, 960});

    CenterForm(this, desktop);
    title->setText(AppTitle);
    platform::setUpDesignedWindow(this);
    qApp->installEventFilter(this);
}

bool SplashWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Nothing the window manager places can come above a window it does not
    // manage: a message shown while the program starts must never be hidden
    // behind the splash, which gives way to it.
    if (event->type() == QEvent::Show && watched != this) {
        const auto* shown = qobject_cast<QWidget*>(watched);
        if (shown && shown->isWindow())
            hide();
    }
    return QWidget::eventFilter(watched, event);
}

void SplashWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    raise();
}
