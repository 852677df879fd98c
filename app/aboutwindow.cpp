#include "aboutwindow.h"

#include "core/apptitle.h"
#include "core/centerform.h"
#include "core/displaystyle.h"

#include "core/openwindows.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/deactivation.h"
#include "platform/desktop/twips.h"

#include <QLabel>
#include <QPushButton>

AboutWindow::AboutWindow(const platform::Desktop& desktop, QWidget* parent)
    : QDialog(parent, FixedDialogFlags)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About..."));
    setAttribute(Qt::WA_DeleteOnClose);
    platform::setFixedSizeTwips(this, {4830, 3855});

    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("lblTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setWordWrap(true);
    styleLabel(*title, QStringLiteral("Times New Roman"), 15.75, 0xFF0000);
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
