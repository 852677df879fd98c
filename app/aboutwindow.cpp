// SPDX-License-Identifier: GPL-3.0-or-later
#include "aboutwindow.h"

#include "core/apptitle.h"
#include "core/centerform.h"
#include "core/displaystyle.h"

#include "core/openwindows.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/deactivation.h"
#include "platform/desktop/rgbvalue.h"
#include "platform/desktop/twips.h"

#include <QLabel>
#include <QPushButton>

namespace {

constexpr qint32 TitleColor = 0xFF0000; // blue
// The light face of a dialog, which the blue title was chosen for: the
// window keeps it, so that a dark theme's background cannot swallow the
// title.
constexpr qint32 WindowColor = 0xF0F0F0;

} // namespace

AboutWindow::AboutWindow(const platform::Desktop& desktop, QWidget* parent)
    : QDialog(parent, FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About..."));
    setAttribute(Qt::WA_DeleteOnClose);
    platform::setFixedSizeTwips(this, {4830, 3855});
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, platform::colorFromRgbValue(WindowColor));
    setPalette(palette);

    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    styleLabel(*title, QStringLiteral("Times New Roman"), 15.75, TitleColor);
    platform::setGeometryTwips(title, {420, 0, 4080, 840});

    auto* closeButton = new QPushButton(tr("&Close"), this);
    closeButton->setObjectName(QStringLiteral("cmdClose"));
    platform::setGeometryTwips(closeButton, {3675, 3360, 1095, 375});
    connect(closeButton, &QPushButton::clicked, this, &QDialog::close);
    // Esc rejects a dialog, which closes it: the Close button is the cancel
    // button.

    CenterForm(this, desktop);
    title->setText(AppTitle + QStringLiteral(": ") + QStringLiteral("Study Tool"));

    platform::whenDeactivatedByOwnWindow(this, [this] { close(); });
    platform::setUpDesignedWindow(this);
}
