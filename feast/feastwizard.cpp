// SPDX-License-Identifier: GPL-3.0-or-later
#include "feast/feastwizard.h"

#include "feast/defaultfeast.h"
#include "feast/feastselectwindow.h"
#include "feast/feastwriting.h"
#include "feast/themequery.h"

#include "core/centerform.h"
#include "core/displaystyle.h"
#include "core/messages.h"
#include "core/openwindows.h"
#include "core/usersettings.h"
#include "output/printtext.h"
#include "output/savetextfile.h"
#include "platform/desktop/designedwindow.h"
#include "platform/desktop/frame.h"
#include "platform/desktop/accessiblename.h"
#include "platform/desktop/deactivation.h"
#include "platform/desktop/platform.h"
#include "platform/book/recordset.h"
#include "platform/desktop/rgbvalue.h"
#include "platform/desktop/textbox.h"
#include "platform/desktop/twips.h"

#include <QComboBox>
#include <QFontMetricsF>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace feast {
namespace {

// A fixed dialog frame with a close box, owned by the main window and so
// kept out of the task bar.
constexpr Qt::WindowFlags WizardFlags = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint |
                                        Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

constexpr qint32 White = 16777215;
constexpr qint32 Blue = 16711680;

// Frames out of view wait at this left edge; the frame of the step stands
// at the other.
constexpr int FrameTop = 105;
constexpr int FrameLeftInView = 1000;
constexpr int FrameLeftOutOfView = -20000;
constexpr QSize FrameSizeTwips{3270, 2115};

// Places inside a frame. The buttons are wide enough for "<< Previous" in
// the fonts of a bare Linux desktop, the left ones grown to the left so that
// the gap between the two stays.
constexpr QRect InstructionPlace{120, 240, 3030, 795};
constexpr QPoint LeftButton{750, 1575};
constexpr QPoint RightButton{1995, 1575};
constexpr QPoint UpperLeftButton{750, 1050};
constexpr QPoint UpperRightButton{1995, 1050};
constexpr QSize ButtonSize{1155, 435};

// The number of writings offered, and the one chosen at every load.
constexpr int MostWritings = 19;
constexpr int DefaultWritings = 5;

// Where the community name box may reach down to: just above the buttons.
constexpr int NameBoxTop = 1065;
constexpr int NameBoxRoomBottom = 1545;
// The name box's margin around its text, in pixels: small, so that two
// whole lines fit above the buttons.
constexpr int NameBoxMargin = 1;

// The smallest size an instruction shrinks to.
constexpr qreal SmallestPointSize = 6.0;

QFont formFont()
{
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(platform::scaledPointSize(8.25));
    return font;
}

void styleStepLabel(QLabel* label)
{
    styleLabel(*label, QStringLiteral("MS Sans Serif"), 13.5, White);
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette palette = label->palette();
    palette.setColor(QPalette::Window, platform::colorFromRgbValue(Blue));
    label->setPalette(palette);
}

// The frames were drawn for one face of the dialog font; a wider face that
// fontconfig gives for it needs more lines than the instruction's place
// holds. The instruction then takes a smaller size, until it fits whole.
void fitInstruction(QLabel* label)
{
    QFont font = label->font();
    while (label->heightForWidth(label->width()) > label->height() &&
           font.pointSizeF() > platform::scaledPointSize(SmallestPointSize)) {
        font.setPointSizeF(font.pointSizeF() - 0.25);
        label->setFont(font);
    }
}

// Makes the name box as high as the whole lines that fit between its top
// and the buttons, so that no line shows cut at the bottom.
void showWholeLines(platform::TextBox* box)
{
    box->document()->setDocumentMargin(NameBoxMargin);
    // The name wraps; a bar across the bottom would only take a line's room.
    box->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const int top = platform::twipsToPixelsY(NameBoxTop);
    const int room = platform::twipsToPixelsY(NameBoxRoomBottom) - top;
    const int edges = 2 * (box->frameWidth() + NameBoxMargin);
    // A face whose leading is negative sets its lines by their height.
    const QFontMetricsF metrics(box->font());
    const int line = int(std::ceil(std::max(metrics.height(), metrics.lineSpacing())));
    const int lines = std::max(1, (room - edges) / line);
    box->setGeometry(platform::twipsToPixelsX(120), top, platform::twipsToPixelsX(3030),
                     lines * line + edges);
}

// The step as the step labels show it: "2 of 5".
QString stepOfFive(int step)
{
    return QString::number(step) + QStringLiteral(" of 5");
}

} // namespace

FeastWizard::FeastWizard(FeastContext context)
    : QDialog(&context.window, WizardFlags)
    , m_context(std::move(context))
    , m_datFeast(std::make_unique<platform::RecordSet>(m_context.book))
    , m_lblStep(new QLabel(tr("Step"), this))
    , m_lblStepNumber(new QLabel(this))
{
    setObjectName(QStringLiteral("frmFeast"));
    setWindowTitle(tr("19-Day Feast Preparation Wizard"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(formFont());
    platform::setFixedSizeTwips(this, SizeTwips);
    buildControls();

    // Load.
    CenterForm(this, m_context.platform.desktop());
    m_datFeast->refresh();
    m_StepNumber = 1;
    m_txtCommunityName->setText(m_context.CommunityName);
    m_txtCommunityName->moveCursor(QTextCursor::End);
    for (const Feast& feast : m_context.FeastTable)
        m_cmbFeastname->addItem(feastItem(feast));
    m_cmbNumber->setCurrentIndex(DefaultWritings - 1);
    m_cmbFeastname->setCurrentIndex(
        defaultFeastIndex(m_context.FeastTable, m_context.platform.desktop().today()));
    SetStep();
    platform::setUpDesignedWindow(this);
}

FeastWizard::~FeastWizard() = default;

FeastSelectWindow* FeastWizard::selectWindow() const
{
    return m_select;
}

void FeastWizard::buildControls()
{
    m_lblStep->setObjectName(QStringLiteral("lblStep"));
    styleStepLabel(m_lblStep);
    platform::setGeometryTwips(m_lblStep, {105, 210, 855, 435});
    m_lblStepNumber->setObjectName(QStringLiteral("lblStepNumber"));
    styleStepLabel(m_lblStepNumber);
    platform::setGeometryTwips(m_lblStepNumber, {105, 630, 855, 435});

    // Step 1: the community's name, on as many lines as the reader likes.
    QGroupBox* frame =
        buildFrame(1, tr("Community Name"),
                   tr("Please enter the name of the Assembly administering this Feast. eg 'Local "
                      "Spiritual Assembly of the Ostranis of London'"));
    m_txtCommunityName = new platform::TextBox(frame);
    m_txtCommunityName->setObjectName(QStringLiteral("txtCommunityName"));
    m_txtCommunityName->setTabChangesFocus(true);
    showWholeLines(m_txtCommunityName);
    platform::nameAfterFrame(m_txtCommunityName);
    m_stepFocus[0] = m_txtCommunityName;
    buildButton(frame, QStringLiteral("cmdNext(0)"), tr(">> &Next"), RightButton);

    // Step 2: the feast.
    frame = buildFrame(2, tr("Feast Name"), tr("Please choose the name of the Feast."));
    m_cmbFeastname = new QComboBox(frame);
    m_cmbFeastname->setObjectName(QStringLiteral("cmbFeastname"));
    platform::setGeometryTwips(m_cmbFeastname, {120, 1080, 3030, 315});
    platform::nameAfterFrame(m_cmbFeastname);
    m_stepFocus[1] = m_cmbFeastname;
    buildButton(frame, QStringLiteral("cmdPrevious(0)"), tr("<< Previous"), LeftButton);
    buildButton(frame, QStringLiteral("cmdNext(1)"), tr(">> &Next"), RightButton);

    // Step 3: how many writings.
    frame = buildFrame(3, tr("How Many Writings to Use"),
                       tr("How many Writings would you like to use? You will be able to change "
                          "this later if you wish."));
    m_cmbNumber = new QComboBox(frame);
    m_cmbNumber->setObjectName(QStringLiteral("cmbNumber"));
    for (int n = 1; n <= MostWritings; ++n)
        m_cmbNumber->addItem(QString::number(n));
    platform::setGeometryTwips(m_cmbNumber, {120, 1080, 1065, 315});
    platform::nameAfterFrame(m_cmbNumber);
    m_stepFocus[2] = m_cmbNumber;
    buildButton(frame, QStringLiteral("cmdPrevious(1)"), tr("<< Previous"), LeftButton);
    buildButton(frame, QStringLiteral("cmdNext(2)"), tr(">> &Next"), RightButton);

    // Step 4: the theme.
    frame = buildFrame(4, tr("Topic for this Feast"),
                       tr("Enter ONE word describing a theme for the Writings to be selected. "
                          "eg 'unity'"));
    m_txtConcept = new QLineEdit(frame);
    m_txtConcept->setObjectName(QStringLiteral("txtConcept"));
    platform::setGeometryTwips(m_txtConcept, {120, 1080, 3030, 285});
    platform::nameAfterFrame(m_txtConcept);
    m_stepFocus[3] = m_txtConcept;
    buildButton(frame, QStringLiteral("cmdPrevious(2)"), tr("<< Previous"), LeftButton);
    buildButton(frame, QStringLiteral("cmdNext(3)"), tr(">> &Next"), RightButton);

    // Step 5: the output.
    frame = buildFrame(5, tr("Output"),
                       tr("How would you like to output the Writings you chose? SAVE TO DISK is "
                          "strongly recommended as it gives you more control."));
    QPushButton* print =
        buildButton(frame, QStringLiteral("cmdOutput(0)"), tr("&Print"), UpperLeftButton);
    connect(print, &QPushButton::clicked, this, [this] { cmdOutput_Click(0); });
    QPushButton* save =
        buildButton(frame, QStringLiteral("cmdOutput(1)"), tr("&Save to Disk"), UpperRightButton);
    connect(save, &QPushButton::clicked, this, [this] { cmdOutput_Click(1); });
    m_stepFocus[4] = save;
    buildButton(frame, QStringLiteral("cmdPrevious(3)"), tr("<< Previous"), LeftButton);
    QPushButton* cancel =
        buildButton(frame, QStringLiteral("cmdcancel"), tr("&Cancel"), RightButton);
    connect(cancel, &QPushButton::clicked, this, &FeastWizard::cmdcancel_Click);

    for (int i = 0; i < 4; ++i) {
        auto* next = findChild<QPushButton*>(QStringLiteral("cmdNext(%1)").arg(i));
        auto* previous = findChild<QPushButton*>(QStringLiteral("cmdPrevious(%1)").arg(i));
        // Heard as words, without the arrows drawn before them.
        next->setAccessibleName(tr("Next"));
        previous->setAccessibleName(tr("Previous"));
        connect(next, &QPushButton::clicked, this, [this, i] { cmdNext_Click(i); });
        connect(previous, &QPushButton::clicked, this, [this, i] { cmdPrevious_Click(i); });
    }
    // Each step gives its control the focus; a screen reader says the step
    // and its instruction with it, so that every move between steps is
    // heard as it happens.
    for (int step = 1; step <= StepCount; ++step)
        m_stepFocus[std::size_t(step - 1)]->setAccessibleDescription(
            tr("Step %1. %2")
                .arg(stepOfFive(step), m_famFeast[std::size_t(step - 1)]->findChild<QLabel*>()->text()));
}

QGroupBox* FeastWizard::buildFrame(int step, const QString& caption, const QString& instruction)
{
    // The instruction labels were numbered in the order they were drawn.
    static constexpr std::array<int, StepCount> LabelIndex = {0, 1, 3, 2, 4};
    auto* frame = new platform::Frame(caption, this);
    frame->setObjectName(QStringLiteral("famFeast(%1)").arg(step - 1));
    platform::setGeometryTwips(frame, {QPoint(FrameLeftOutOfView, FrameTop), FrameSizeTwips});
    auto* label = new QLabel(instruction, frame);
    label->setObjectName(QStringLiteral("Label1(%1)").arg(LabelIndex[std::size_t(step - 1)]));
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    platform::setGeometryTwips(label, InstructionPlace);
    fitInstruction(label);
    m_famFeast[std::size_t(step - 1)] = frame;
    return frame;
}

QPushButton* FeastWizard::buildButton(QGroupBox* frame, const QString& name, const QString& caption,
                                      const QPoint& placeTwips)
{
    auto* button = new QPushButton(caption, frame);
    button->setObjectName(name);
    // The wizard has no default button: Enter in the name box is a new line.
    button->setAutoDefault(false);
    platform::setGeometryTwips(button, {placeTwips, ButtonSize});
    return button;
}

void FeastWizard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void FeastWizard::goToStep(int step)
{
    m_StepNumber = step;
    SetStep();
}

void FeastWizard::SetStep()
{
    m_lblStepNumber->setText(stepOfFive(m_StepNumber));
    // The window's own description follows the step, and tells a screen
    // reader listening each time it changes.
    setAccessibleDescription(tr("Step %1").arg(stepOfFive(m_StepNumber)));
    // Frames out of view are hidden as well, so that neither the keyboard
    // nor a screen reader reaches their controls.
    for (QGroupBox* frame : m_famFeast) {
        frame->move(platform::twipsToPixels(QPoint(FrameLeftOutOfView, FrameTop)));
        frame->hide();
    }
    QGroupBox* current = m_famFeast[std::size_t(m_StepNumber - 1)];
    current->move(platform::twipsToPixels(QPoint(FrameLeftInView, FrameTop)));
    current->show();
    m_stepFocus[std::size_t(m_StepNumber - 1)]->setFocus();
}

void FeastWizard::cmdNext_Click(int index)
{
    switch (index) {
    case 0:
        m_context.CommunityName = m_txtCommunityName->text();
        SaveCommunityName(m_context.platform.settings(), m_context.CommunityName);
        goToStep(2);
        break;
    case 1: goToStep(3); break;
    case 2: goToStep(4); break;
    case 3: leaveTopic(); break;
    default: break;
    }
}

void FeastWizard::leaveTopic()
{
    if (m_txtConcept->text().trimmed().isEmpty()) {
        showMessage(m_context.platform.messageBox(), this, NoThemeMessage);
        m_txtConcept->setFocus();
        return;
    }
    // A selection still open lists the record set that the new theme query
    // replaces, so it goes first.
    if (m_select)
        m_select->close();
    const int requested = m_cmbNumber->currentText().toInt();
    if (!FindFeastWrittings(*m_datFeast, m_txtConcept->text(), requested, m_context.platform,
                            this)) {
        m_txtConcept->setFocus();
        return;
    }
    // The readings are headed with the name and feast the wizard shows when
    // the selection is confirmed.
    const auto heading = [this] {
        return feastHeading(m_txtCommunityName->text(), m_cmbFeastname->currentText());
    };
    // Shown modeless like every window of the program: a modal selection
    // would also block the main window, and, as an ordinary window, could
    // then be hidden behind it.
    m_select =
        new FeastSelectWindow(m_context.platform, *m_datFeast, heading, m_FeastWritings, this);
    connect(m_select, &QDialog::finished, this, &FeastWizard::selectionClosed);
    m_select->show();
}

void FeastWizard::selectionClosed()
{
    // Step 5 follows step 4 only. A confirmed selection holds at least one
    // reading; a cancelled one was emptied.
    if (m_StepNumber != 4)
        return;
    if (!m_FeastWritings.isEmpty() && !m_FeastWritings.first().isEmpty())
        goToStep(5);
    else
        m_txtConcept->setFocus();
}

void FeastWizard::cmdPrevious_Click(int index)
{
    // The selection belongs to step 4: it lists what the theme found, and
    // its readings carry the name and feast of the steps before. Going back
    // to change them ends it, as its "&Cancel" would, so that no step but
    // the fourth ever stands beside an open selection; Next on step 4 then
    // opens a new one.
    if (m_StepNumber == 4 && m_select)
        m_select->close();
    goToStep(index + 1);
}

void FeastWizard::cmdcancel_Click()
{
    close();
}

void FeastWizard::cmdOutput_Click(int index)
{
    if (index == 0) {
        printWritings();
        return;
    }
    // After a cancel, a No or a failed write the readings are still here to
    // save or print; only a saved document ends the wizard.
    if (savetofile())
        close();
}

void FeastWizard::printWritings()
{
    platform::Platform& platform = m_context.platform;
    const std::optional<platform::PrintChoice> choice =
        platform.dialogs().choosePrinter(this, m_copies);
    if (!choice)
        return;
    m_copies = choice->copies;
    // One job, each reading from a sheet of its own.
    QString reason;
    if (!output::PrintTexts(platform.printer(), *choice, m_FeastWritings, &reason))
        showMessage(platform.messageBox(), this,
                    PrintFailedMessage + QStringLiteral("\r\n\r\n") + reason,
                    platform::MessageIcon::None);
}

bool FeastWizard::savetofile()
{
    platform::Platform& platform = m_context.platform;
    const std::optional<QString> path =
        output::saveTextFile(platform, this, output::textFileRequest(tr("Save Feast Writings")),
                             feastDocument(m_FeastWritings));
    if (!path)
        return false;
    showMessage(platform.messageBox(), this,
                SavedMessage + QStringLiteral("\r\n\r\n") + *path + SavedMessageEnd);
    return true;
}

FeastWizard* showFeastWizard(FeastContext context)
{
    FeastWizard* wizard = findOpenDialog<FeastWizard>(context.window);
    if (!wizard)
        wizard = new FeastWizard(std::move(context));
    platform::bringToFront(wizard);
    return wizard;
}

} // namespace feast
