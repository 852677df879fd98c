#include "core/centerform.h"

#include "platform/desktop.h"
#include "platform/twips.h"

#include <QWidget>

void CenterForm(QWidget* window, const platform::Desktop& desktop)
{
    const QSize size = platform::pixelsToTwips(window->frameGeometry().size());
    const int left = (desktop.screenWidthTwips() - size.width()) / 2;
    const int top = (desktop.screenHeightTwips() - size.height()) / 2;
    window->move(platform::twipsToPixels(QPoint(left, top)));
}
