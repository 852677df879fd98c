// SPDX-License-Identifier: GPL-3.0-or-later
#include "output/temporarywindow.h"

#include "output/copytext.h"

#include "core/centerform.h"
#include "core/displaystyle.h"

#include "core/openwindows.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/accessiblename.h"
#include "platform/desktop/platform.h"
#include "platform/desktop/textbox.h"
#include "platform/desktop/twips.h"

#include <QKeyEvent>
#include <QPushButton>

namespace output {

// Shows a copy of the page text in a box of its own, with buttons to copy, select all and close.
// The constructor builds the box and the buttons, then ScreenSetup centres the window and loads
// the font and the text. Button clicks end in cmdTemp_Click; key presses in the box pass through
// eventFilter first, which turns Enter into a click on "&Copy". The window is deleted when it
// closes, so a pointer kept to it must be a guarded one.
TemporaryWindow::TemporaryWindow(platform::Platform& platform, const DisplaySettings& display,
                                 const QString& pageText, QWidget* parent)
    // A fixed dialog frame with a caption and no close box: "Cl&ose" and
    // Esc close it.
    : QDialog(parent, NoCloseBoxDialogFlags)
    , m_platform(platform)
    , m_txtTempWindow(new platform::TextBox(this))
{
    setObjectName(QStringLiteral("frmTempWindow"));
    setWindowTitle(tr("Temporary Window"));
    setAttribute(Qt::WA_DeleteOnClose);
    platform::setFixedSizeTwips(this, {7905, 5100});

    m_txtTempWindow->setObjectName(QStringLiteral("txtTempWindow"));
    platform::setAccessibleCaption(m_txtTempWindow, tr("Page copy"));
    m_txtTempWindow->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Tab leaves the box for the buttons instead of typing a tab character.
    m_txtTempWindow->setTabChangesFocus(true);
    platform::setGeometryTwips(m_txtTempWindow, {0, 0, 7815, 4575});
    m_txtTempWindow->installEventFilter(this);

    struct ButtonDesign {
        // The command number for cmdTemp_Click and the place in m_cmdTemp, not the position in the
        // row: the leftmost button has index 1.
        int index;
        const char* caption;
        // In twips. Buttons 1095 wide stand 1200 apart, which leaves gaps of 105, and the last
        // ends at 6720 + 1095 = 7815, the text box's right edge.
        int left;
    };
    // In the order of the row, left to right, which is also the tab order.
    const std::array<ButtonDesign, 3> designs = {{{1, QT_TR_NOOP("&Copy"), 4320},
                                                  {2, QT_TR_NOOP("Select &All"), 5520},
                                                  {0, QT_TR_NOOP("Cl&ose"), 6720}}};
    for (const ButtonDesign& design : designs) {
        auto* button = new QPushButton(tr(design.caption), this);
        button->setObjectName(QStringLiteral("cmdTemp(%1)").arg(design.index));
        platform::setGeometryTwips(button, {design.left, 4680, 1095, 375});
        // The index is copied into the handler, since `design` no longer exists when the button is
        // clicked.
        connect(button, &QPushButton::clicked, this,
                [this, index = design.index] { cmdTemp_Click(index); });
        m_cmdTemp[std::size_t(design.index)] = button;
    }
    m_cmdTemp[1]->setDefault(true);

    ScreenSetup(display, pageText);
    platform::setUpDesignedWindow(this);
}

void TemporaryWindow::ScreenSetup(const DisplaySettings& display, const QString& pageText)
{
    CenterForm(this, m_platform.desktop());
    // The display font, not its colours.
    applyDisplayFont(*m_txtTempWindow, display);
    m_txtTempWindow->setText(pageText);
}

void TemporaryWindow::cmdTemp_Click(int index)
{
    switch (index) {
    case 0: close(); break;
    case 1: copyToClipboard(m_platform, this, m_txtTempWindow->selText(), CopyRefusal); break;
    case 2:
        // The click may have left the focus on the button; back in the box, the keyboard acts on
        // the new selection.
        m_txtTempWindow->setFocus();
        m_txtTempWindow->select(0, int(m_txtTempWindow->text().size()));
        break;
    default: break;
    }
}

bool TemporaryWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Enter in the text box is the default button's; Ctrl+Enter is the line
    // break Enter would otherwise make.
    if (watched == m_txtTempWindow && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Ctrl is the one modifier tested, so Shift+Enter copies just as Enter does.
            if (key->modifiers() & Qt::ControlModifier)
                m_txtTempWindow->insertPlainText(QStringLiteral("\n"));
            else
                m_cmdTemp[1]->click();
            // Stops the key here; passed on, it would also reach the box and put a line break in
            // the text.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace output
