// SPDX-License-Identifier: GPL-3.0-or-later
#include "optionsdialog.h"

#include "core/centerform.h"
#include "core/displaystyle.h"
#include "core/openwindows.h"
#include "platform/desktop/accessiblename.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/deactivation.h"
#include "platform/desktop/platform.h"
#include "platform/desktop/twips.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>

#include <cmath>
#include <limits>

namespace options {
namespace {


// Lets the reader edit the display settings on a working copy, m_working, and try them on a sample
// line. The list and the pickers change only that copy, so closing by "&Cancel", Esc or loss of
// activation drops the edits without any undo. "&Ok" copies it into m_display and then has the
// shell apply it. A flag held while a picker is up keeps the deactivation rule from closing the
// dialog underneath it.
constexpr int MostParagraphsPerPage = 10;

// A picked size in whole points, a half going to the even neighbour (10.5
// is 10, 11.5 is 12); never below one point.
qint16 wholePoints(double size)
{
    const double whole = std::nearbyint(size); // the default rounding is to even
    // The bounds are applied while the value is still a double, so the narrowing can't overflow:
    // 0.4 rounds to 0 and becomes 1, and 40000 becomes 32767.
    return qint16(qBound(1.0, whole, double(std::numeric_limits<qint16>::max())));
}

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption,
                        const QRect& twips)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Qt makes push buttons in a dialog auto-default, and a focused one would then take Enter.
    // Switching that off leaves Enter to the one button set as default.
    button->setAutoDefault(false);
    platform::setGeometryTwips(button, twips);
    return button;
}

} // namespace

OptionsDialog::OptionsDialog(platform::Platform& platform, DisplaySettings& display,
                             DisplayShell shell, QWidget* parent)
    : QDialog(parent, NoCloseBoxDialogFlags)
    , m_platform(platform)
    , m_display(display)
    , m_shell(std::move(shell))
{
    setObjectName(QStringLiteral("frmoptions"));
    setWindowTitle(tr("Options"));
    // close() also deletes the dialog, so it must be created with new, and a pointer to it must
    // not be used after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    platform::setFixedSizeTwips(this, SizeTwips);

    auto* famGeneral = new platform::Frame(tr("General settings"), this);
    famGeneral->setObjectName(QStringLiteral("famGeneral"));
    platform::setGeometryTwips(famGeneral, {105, 60, 2310, 1605});
    auto* label = new QLabel(tr("# of sections to display per page"), famGeneral);
    label->setObjectName(QStringLiteral("lblParagraphsPerPage"));
    label->setWordWrap(true);
    platform::setGeometryTwips(label, {120, 300, 2070, 435});
    m_cboParagraphsPerPage = new QComboBox(famGeneral);
    m_cboParagraphsPerPage->setObjectName(QStringLiteral("cboParagraphsPerPage"));
    platform::nameAfterLabel(label, m_cboParagraphsPerPage);
    platform::setGeometryTwips(m_cboParagraphsPerPage, {120, 840, 1095, 315});
    for (int n = 1; n <= MostParagraphsPerPage; ++n)
        m_cboParagraphsPerPage->addItem(QString::number(n));
    // Connected after the list is filled: the first addItem moves the index from -1 to 0, which
    // would otherwise already run the handler.
    connect(m_cboParagraphsPerPage, &QComboBox::currentIndexChanged, this,
            &OptionsDialog::cboParagraphsPerPage_Click);

    auto* famFont = new platform::Frame(tr("Display font"), this);
    famFont->setObjectName(QStringLiteral("famFont"));
    platform::setGeometryTwips(famFont, {2520, 60, 2850, 1605});
    m_txtSample = new QLineEdit(tr("Sample"), famFont);
    m_txtSample->setObjectName(QStringLiteral("txtSample"));
    m_txtSample->setAlignment(Qt::AlignCenter);
    m_txtSample->setAccessibleName(famFont->title());
    platform::setGeometryTwips(m_txtSample, {120, 270, 2610, 690});
    connect(
        makeButton(famFont, QStringLiteral("cmdChangeFont"), tr("&Font"), {120, 1095, 840, 375}),
        &QPushButton::clicked, this, &OptionsDialog::cmdChangeFont_Click);
    // The two colour buttons share the access key Alt+O.
    connect(
        makeButton(famFont, QStringLiteral("cmdColor"), tr("Text C&olor"), {1005, 1095, 840, 375}),
        &QPushButton::clicked, this, &OptionsDialog::cmdColor_Click);
    connect(makeButton(famFont, QStringLiteral("cmdBackColor"), tr("Back C&olor"),
                       {1890, 1095, 840, 375}),
            &QPushButton::clicked, this, &OptionsDialog::cmdBackColor_Click);

    const std::array<QString, 2> captions = {tr("&Ok"), tr("&Cancel")};
    for (int i = 0; i < 2; ++i) {
        // The left edges are 3150 and 4260 twips, which leaves a gap of 105 between the buttons.
        m_cmdOptions[i] = makeButton(this, QStringLiteral("cmdOptions(%1)").arg(i), captions[i],
                                     {3150 + 1110 * i, 1800, 1005, 375});
        // The index is captured by value, since the loop variable is gone by the time of a click.
        connect(m_cmdOptions[i], &QPushButton::clicked, this, [this, i] { cmdOptions_Click(i); });
    }
    // Enter clicks "&Ok"; Esc rejects the dialog, which closes it like
    // "&Cancel".
    m_cmdOptions[0]->setDefault(true);

    CenterForm(this, m_platform.desktop());
    SetControls();

    // The pickers are this dialog's own windows, so opening one keeps it open.
    // While one is up the dialog never closes: the picker runs inside it.
    platform::whenDeactivatedByOwnWindow(this, [this] {
        if (!m_pickerOpen)
            close();
    });
    platform::setUpDesignedWindow(this);
}

void OptionsDialog::SetControls()
{
    // The copy has to come before the list is set. With a count of 1 the fresh list already stands
    // on entry 0, no change is signalled, and the count is right only because it was copied here.
    m_working = m_display;
    // Selecting the entry runs the list's rule, which sets the same count.
    m_cboParagraphsPerPage->setCurrentIndex(m_working.ParagraphsPerPage - 1);
    FormatSample();
}

void OptionsDialog::FormatSample()
{
    applyDisplayStyle(*m_txtSample, m_working);
}

void OptionsDialog::cboParagraphsPerPage_Click()
{
    const int index = m_cboParagraphsPerPage->currentIndex();
    // Index -1 means no entry is selected, as when the stored count is outside 1 to 10; the
    // working count then stays as it was. Otherwise entry 4 stands for 5 sections.
    if (index >= 0)
        m_working.ParagraphsPerPage = qint16(index + 1);
}

void OptionsDialog::cmdChangeFont_Click()
{
    // Any nonzero bold or italic value counts as set here; a picked font writes them back as -1 or
    // 0.
    const platform::FontChoice offered{m_working.FontName, double(m_working.FontSize),
                                       m_working.FontBold != 0, m_working.FontItalic != 0};
    // The rollback restores the flag on every way out. Without the flag, the picker taking the
    // activation would close the dialog, and so delete it, while this method still waits for the
    // answer.
    const QScopedValueRollback picking(m_pickerOpen, true);
    // A cancelled picker leaves the working copy as it was.
    if (const std::optional<platform::FontChoice> picked =
            m_platform.dialogs().chooseFont(this, offered)) {
        m_working.FontName = picked->face;
        m_working.FontSize = wholePoints(picked->size);
        m_working.FontBold = picked->bold ? -1 : 0;
        m_working.FontItalic = picked->italic ? -1 : 0;
    }
    FormatSample();
}

void OptionsDialog::cmdColor_Click()
{
    chooseColor(&DisplaySettings::ForeColor);
}

void OptionsDialog::cmdBackColor_Click()
{
    chooseColor(&DisplaySettings::BackColor);
}

// The member pointer tells which colour to edit, so both buttons share one path: the picker starts
// from the current value and a cancelled one changes nothing.
void OptionsDialog::chooseColor(qint32 DisplaySettings::*field)
{
    const QScopedValueRollback picking(m_pickerOpen, true);
    if (const std::optional<qint32> picked =
            m_platform.dialogs().chooseColor(this, m_working.*field))
        m_working.*field = *picked;
    FormatSample();
}

void OptionsDialog::cmdOptions_Click(int index)
{
    if (index == 0) {
        // The settings must be stored first, because ApplyDisplaySettings gets no argument and so
        // can't be handed the new values. Index 1, "&Cancel", skips this block and only closes.
        m_display = m_working;
        m_shell.ApplyDisplaySettings();
        m_shell.markSectionsPerPage(m_display.ParagraphsPerPage);
    }
    close();
}

OptionsDialog* showOptions(platform::Platform& platform, DisplaySettings& display,
                           DisplayShell shell, QWidget& mainWindow)
{
    // A dialog that is already open is reused with its unsaved edits; the display and shell passed
    // in this call are then not used.
    OptionsDialog* dialog = findOpenDialog<OptionsDialog>(mainWindow);
    if (!dialog)
        dialog = new OptionsDialog(platform, display, std::move(shell), &mainWindow);
    platform::bringToFront(dialog);
    return dialog;
}

} // namespace options
