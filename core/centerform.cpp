// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/centerform.h"

#include "platform/desktop/announcedframe.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/twips.h"
#include "platform/desktop/windowframe.h"

#include <QWidget>

// Places and sizes top-level windows in twips by handing platform::placeByFrame a callback that
// redoes the arithmetic with the frame the window has when it runs. Centring is PlaceForm with a
// corner rule that halves the space left over: 7800 twips of window on 15000 of screen start at
// 3600.
void CenterForm(QWidget* window, const platform::Desktop& desktop)
{
    PlaceForm(window, desktop, [&desktop](QSize outer) {
        return QPoint((desktop.screenWidthTwips() - outer.width()) / 2,
                      (desktop.screenHeightTwips() - outer.height()) / 2);
    });
}

void PlaceForm(QWidget* window, const platform::Desktop& desktop,
               std::function<QPoint(QSize outerTwips)> topLeft)
{
    if (!desktop.placesWindows())
        return;
    // The callback may run again after this returns. It holds `window` and `desktop` without
    // owning them, so both must outlive it; only `topLeft` is moved in.
    platform::placeByFrame(window, [window, &desktop, topLeft = std::move(topLeft)] {
        const QSize outer = platform::pixelsToTwips(window->frameGeometry().size());
        // A top-level window's position is its frame's.
        window->move(platform::twipsToPixels(desktop.screenOriginTwips() + topLeft(outer)));
    });
}

void SizeForm(QWidget* window, QSize outerTwips)
{
    platform::placeByFrame(window, [window, outerTwips] {
        // A maximized window has the size the desktop gave it, and a
        // Wayland compositor ends a client that asks for another.
        if (window->isMaximized() || window->isFullScreen())
            return;
        // QWidget::resize takes the client size, so the frame's share comes off first.
        window->resize(platform::twipsToPixels(outerTwips) -
                       platform::expectedFrameExtent(window));
    });
}

void SetMinimumFormSize(QWidget* window, QSize outerTwips)
{
    platform::placeByFrame(window, [window, outerTwips] {
        window->setMinimumSize(platform::twipsToPixels(outerTwips) - platform::frameExtent(window));
    });
}
