// SPDX-License-Identifier: GPL-3.0-or-later
#include "options/optionsdialog.h"

#include "platform/desktop/doubles/testplatform.h"
#include "platform/desktop/qtservices.h"
#include "platform/desktop/twips.h"
#include "tests/support/modaldialog.h"

#include <QComboBox>
#include <QFontDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

using options::OptionsDialog;
using platform::FontChoice;

namespace {

// Opens the options dialog over a visible main window, presses its buttons by object name and
// checks what reaches the reader's settings. The dialog edits a working copy, and m_display may
// change only on OK; the tests watch this through callbacks that count restyles, copy the settings
// at that moment and record the section marks. Most tests script the pickers' answers on a
// platform double before the click that uses them. Two use other platforms, one whose pickers
// really take activation from the dialog and one with Qt's own font picker. Closing is seen
// through a guarded pointer that turns null.
DisplaySettings readerSettings()
{
    DisplaySettings display;
    display.FontName = QStringLiteral("Times New Roman");
    display.FontSize = 12;
    display.ParagraphsPerPage = 3;
    display.ForeColor = 16777215;
    // Colours hold red in the low byte and blue in the high one: 16711680 is 0xFF0000, and the
    // sample must show it as QColor(0, 0, 255), pure blue.
    display.BackColor = 16711680;
    display.NoteHeight = 700;
    display.ViewNote = true;
    return display;
}

// Stands in for a picker that is up for a while: a real window of the
// picker's parent becomes active, and the events of that moment run.
class OpenWindowPickers final : public platform::CommonDialogs {
public:
    // The options tests press only the font and colour buttons, so the file, folder and printer
    // pickers simply answer as cancelled.
    std::optional<QString> saveFileName(QWidget*, const platform::SaveFileRequest&) override
    {
        return std::nullopt;
    }
    std::optional<QString> openFileName(QWidget*, const platform::OpenFileRequest&) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseFolder(QWidget*, const platform::OpenFileRequest&) override
    {
        return std::nullopt;
    }
    std::optional<platform::PrintChoice> choosePrinter(QWidget*, int) override
    {
        return std::nullopt;
    }
    // The answer is given only after the window has been up and gone, so a dialog that closes on
    // losing activation would do so before the choice reaches it. The values differ from
    // readerSettings, which lets the test see that they were taken over.
    std::optional<FontChoice> chooseFont(QWidget* parent, const FontChoice&) override
    {
        openWindow(parent);
        return FontChoice{QStringLiteral("Arial"), 20, true, false};
    }
    std::optional<qint32> chooseColor(QWidget* parent, qint32) override
    {
        openWindow(parent);
        return 255;
    }

    // The parent passed to each font or colour picker, in the order of the calls.
    QList<QWidget*> parents;

private:
    void openWindow(QWidget* parent)
    {
        parents.append(parent);
        // Lives on the stack, so the window is gone again before the caller gets its answer. It is
        // shown without exec(), and the waits below run the event loop instead.
        QDialog picker(parent);
        picker.show();
        picker.activateWindow();
        // On failure the macro leaves only openWindow: the test is marked as failed, but
        // chooseFont or chooseColor still returns its answer.
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        // Keeps events running while the picker is active, so that a close the dialog has put off
        // until later also happens here and not after the test has looked.
        QTest::qWait(50);
    }
};

// The doubles with the real font and colour pickers.
class RealPickerPlatform final : public platform::Platform {
public:
    platform::MessageBox& messageBox() override { return m_doubles.messageBox(); }
    platform::CommonDialogs& dialogs() override { return m_pickers; }
    platform::Printer& printer() override { return m_doubles.printer(); }
    platform::Desktop& desktop() override { return m_doubles.desktop(); }
    platform::SettingsStore& settings() override { return m_doubles.settings(); }
    const platform::Locations& locations() const override { return m_doubles.locations(); }

private:
    platform::TestPlatform m_doubles;
    platform::QtCommonDialogs m_pickers;
};

// Hands the dialog the window-opening pickers and takes every other service from the doubles. The
// pickers are public because the test reads the recorded parents from them.
class PickerPlatform final : public platform::Platform {
public:
    platform::MessageBox& messageBox() override { return m_doubles.messageBox(); }
    platform::CommonDialogs& dialogs() override { return pickers; }
    platform::Printer& printer() override { return m_doubles.printer(); }
    platform::Desktop& desktop() override { return m_doubles.desktop(); }
    platform::SettingsStore& settings() override { return m_doubles.settings(); }
    const platform::Locations& locations() const override { return m_doubles.locations(); }

    OpenWindowPickers pickers;

private:
    platform::TestPlatform m_doubles;
};

} // namespace

class OptionsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void opening_showsTheReadersSettingsOnTheSample();
    void window_isCentredFixedAndHasNoCloseBox();
    void ok_appliesEveryFieldAndMarksTheSections();
    void leaving_dropsTheWorkingCopy_data();
    void leaving_dropsTheWorkingCopy();
    void pickers_offerTheWorkingValuesAndKeepThemOnCancel();
    void fontPicker_roundsTheSizeHalfToEven_data();
    void fontPicker_roundsTheSizeHalfToEven();
    void pickers_openWithoutClosingTheDialog();
    void fontPicker_keepsTheStoredNameOfTheFacePicked_data();
    void fontPicker_keepsTheStoredNameOfTheFacePicked();

private:
    OptionsDialog* open(platform::Platform& platform);
    QPushButton* button(const char* name);

    std::unique_ptr<platform::TestPlatform> m_platform;
    DisplaySettings m_display;
    std::unique_ptr<QWidget> m_mainWindow;
    // Turns null by itself when the dialog is destroyed, which is how the tests see that it has
    // closed. A plain pointer would dangle there.
    QPointer<options::OptionsDialog> m_dialog;
    int m_applies = 0;
    QList<int> m_marks;
    // A copy of m_display taken inside the restyle callback, which shows whether the settings were
    // stored before the callback ran. init does not reset it, so it means something only once
    // m_applies is above zero.
    DisplaySettings m_appliedWith;
};

// Qt Test runs this before every test function and every data row, so no row sees the counters or
// settings of the one before.
void OptionsDialogTest::init()
{
    m_platform = std::make_unique<platform::TestPlatform>();
    m_display = readerSettings();
    m_mainWindow = std::make_unique<QWidget>();
    m_mainWindow->resize(400, 300);
    // The main window has to be visible, because some tests activate it to take the focus away
    // from the dialog.
    m_mainWindow->show();
    m_applies = 0;
    m_marks.clear();
}

void OptionsDialogTest::cleanup()
{
    // The dialog goes first, while the main window it was opened over still exists. If it has
    // already closed, the pointer is null and the delete does nothing.
    delete m_dialog;
    m_mainWindow.reset();
}

// Opens the dialog on m_display itself, so a test that needs other settings must change them
// before this call. The callbacks capture only this and record into members, which outlive the
// call. Calling it again while the dialog is up gives the same dialog.
OptionsDialog* OptionsDialogTest::open(platform::Platform& platform)
{
    options::DisplayShell shell{[this] {
                                    ++m_applies;
                                    m_appliedWith = m_display;
                                },
                                [this](int sections) { m_marks.append(sections); }};
    m_dialog = options::showOptions(platform, m_display, shell, *m_mainWindow);
    return m_dialog;
}

// Needs an open dialog and an existing object name, since callers use the result without a null
// check. "cmdOptions(0)" is the OK button and "cmdOptions(1)" the Cancel button.
QPushButton* OptionsDialogTest::button(const char* name)
{
    return m_dialog->findChild<QPushButton*>(QString::fromLatin1(name));
}

void OptionsDialogTest::opening_showsTheReadersSettingsOnTheSample()
{
    // The settings store a set flag as -1, not 1; the OK test expects the same value back after a
    // bold face is picked.
    m_display.FontBold = -1;
    m_display.ForeColor = 0x00FF00; // green
    OptionsDialog* dialog = open(*m_platform);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Options"));

    // The entries run from 1 to 10, so a number sits at its value less one: the stored 3 is index
    // 2.
    auto* list = dialog->findChild<QComboBox*>(QStringLiteral("cboParagraphsPerPage"));
    QCOMPARE(list->count(), 10);
    QCOMPARE(list->itemText(0), QStringLiteral("1"));
    QCOMPARE(list->itemText(9), QStringLiteral("10"));
    QCOMPARE(list->currentText(), QStringLiteral("3"));
    QVERIFY(!list->isEditable());

    auto* sample = dialog->findChild<QLineEdit*>(QStringLiteral("txtSample"));
    QCOMPARE(sample->text(), QStringLiteral("Sample"));
    QCOMPARE(sample->alignment(), Qt::AlignCenter);
    // QFont::family() gives the name asked for, not the face it is drawn in, so this holds even
    // where Times New Roman is not installed.
    QCOMPARE(sample->font().family(), QStringLiteral("Times New Roman"));
    QCOMPARE(sample->font().pointSize(), 12);
    QVERIFY(sample->font().bold());
    QCOMPARE(sample->palette().color(QPalette::Text), QColor(0, 255, 0));
    // This line proves the byte order, which the green text cannot: 0x00FF00 reads the same from
    // either end, while 0xFF0000 would turn red if the bytes were swapped.
    QCOMPARE(sample->palette().color(QPalette::Base), QColor(0, 0, 255));

    QCOMPARE(button("cmdChangeFont")->text(), QStringLiteral("&Font"));
    QCOMPARE(button("cmdColor")->text(), QStringLiteral("Text C&olor"));
    QCOMPARE(button("cmdBackColor")->text(), QStringLiteral("Back C&olor"));
    QCOMPARE(button("cmdOptions(0)")->text(), QStringLiteral("&Ok"));
    QVERIFY(button("cmdOptions(0)")->isDefault());
    QCOMPARE(button("cmdOptions(1)")->text(), QStringLiteral("&Cancel"));
}

void OptionsDialogTest::window_isCentredFixedAndHasNoCloseBox()
{
    OptionsDialog* dialog = open(*m_platform);
    QVERIFY(!(dialog->windowFlags() & Qt::WindowCloseButtonHint));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowSystemMenuHint));
    QVERIFY(!(dialog->windowFlags() & Qt::WindowMinMaxButtonsHint));
    // Equal minimum and maximum sizes are what keep the window from being resized.
    QCOMPARE(dialog->minimumSize(), dialog->maximumSize());
    QCOMPARE(dialog->size(), platform::twipsToPixels(OptionsDialog::SizeTwips));
    // The test screen is 28800 x 16200 twips.
    const QPoint centre = platform::twipsToPixels(QPoint(28800 / 2, 16200 / 2));
    // Two pixels of slack take up the rounding of the twips conversion and of QRect::center(),
    // which gives whole pixels.
    QVERIFY(qAbs(dialog->frameGeometry().center().x() - centre.x()) <= 2);
    QVERIFY(qAbs(dialog->frameGeometry().center().y() - centre.y()) <= 2);

    // A second opening brings the same dialog back.
    QCOMPARE(open(*m_platform), dialog);
}

void OptionsDialogTest::ok_appliesEveryFieldAndMarksTheSections()
{
    OptionsDialog* dialog = open(*m_platform);
    m_platform->dialogs().answerFont(FontChoice{QStringLiteral("Arial"), 16, true, true});
    // Colour answers are used up in the order they are scripted. The text colour button is pressed
    // first and gets black, the back colour button gets white.
    m_platform->dialogs().answerColor(0x000000);
    m_platform->dialogs().answerColor(0xFFFFFF);
    // Index 6 is the entry "7", which comes back below as ParagraphsPerPage and as the section
    // mark.
    dialog->findChild<QComboBox*>(QStringLiteral("cboParagraphsPerPage"))->setCurrentIndex(6);
    button("cmdChangeFont")->click();
    button("cmdColor")->click();
    button("cmdBackColor")->click();
    // Four changes have been made by now, yet neither the restyle count nor the reader's settings
    // may show them before OK.
    QCOMPARE(m_applies, 0);
    QCOMPARE(m_display, readerSettings());

    button("cmdOptions(0)")->click();
    DisplaySettings expected = readerSettings();
    expected.ParagraphsPerPage = 7;
    expected.FontName = QStringLiteral("Arial");
    expected.FontSize = 16;
    expected.FontBold = -1;
    expected.FontItalic = -1;
    expected.ForeColor = 0x000000;
    expected.BackColor = 0xFFFFFF;
    QCOMPARE(m_display, expected);
    // The settings are in place when the page is restyled.
    QCOMPARE(m_applies, 1);
    QCOMPARE(m_appliedWith, expected);
    QCOMPARE(m_marks, QList<int>{7});
    // The dialog need not be destroyed within the click itself, so this runs the event loop until
    // the pointer is null or the time is up.
    QTRY_VERIFY(!m_dialog);
}

void OptionsDialogTest::leaving_dropsTheWorkingCopy_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Esc") << "esc";
    QTest::newRow("the main window becomes active") << "deactivate";
}

void OptionsDialogTest::leaving_dropsTheWorkingCopy()
{
    QFETCH(QString, way);
    OptionsDialog* dialog = open(*m_platform);
    // The dialog must be active first. Otherwise activating the main window would take nothing
    // away from it, and the "deactivate" row would wait for a close that never comes.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    m_platform->dialogs().answerFont(FontChoice{QStringLiteral("Arial"), 20, true, false});
    m_platform->dialogs().answerColor(0x00FF00);
    button("cmdChangeFont")->click();
    button("cmdColor")->click();
    dialog->findChild<QComboBox*>(QStringLiteral("cboParagraphsPerPage"))->setCurrentIndex(8);
    // Shows that the working copy really changed; without this, unchanged settings after leaving
    // would prove nothing.
    QCOMPARE(dialog->workingCopy().FontName, QStringLiteral("Arial"));

    if (way == QLatin1String("cancel"))
        button("cmdOptions(1)")->click();
    else if (way == QLatin1String("esc"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else
        m_mainWindow->activateWindow();
    QTRY_VERIFY(!m_dialog);
    QCOMPARE(m_display, readerSettings());
    QCOMPARE(m_applies, 0);
    QVERIFY(m_marks.isEmpty());

    // The next opening starts again from the reader's settings.
    QCOMPARE(open(*m_platform)->workingCopy(), readerSettings());
}

void OptionsDialogTest::pickers_offerTheWorkingValuesAndKeepThemOnCancel()
{
    m_display.FontItalic = -1;
    m_display.BackColor = 0x123456;
    OptionsDialog* dialog = open(*m_platform);
    auto* sample = dialog->findChild<QLineEdit*>(QStringLiteral("txtSample"));
    const QFont font = sample->font();
    const QPalette palette = sample->palette();

    // No answer scripted: every picker is cancelled.
    button("cmdChangeFont")->click();
    button("cmdColor")->click();
    button("cmdBackColor")->click();
    // The stored -1 for italic reaches the picker as true, and the size and name go over as they
    // are stored.
    QCOMPARE(m_platform->dialogs().fontRequests(),
             (QList<FontChoice>{FontChoice{QStringLiteral("Times New Roman"), 12, false, true}}));
    // Text colour first, then back colour, each offered as the stored number with no conversion.
    QCOMPARE(m_platform->dialogs().colorRequests(), (QList<qint32>{16777215, 0x123456}));
    QCOMPARE(dialog->workingCopy(), m_display);
    QCOMPARE(sample->font(), font);
    QCOMPARE(sample->palette().color(QPalette::Text), palette.color(QPalette::Text));
    QCOMPARE(sample->palette().color(QPalette::Base), palette.color(QPalette::Base));

    // A picked colour is offered the next time.
    m_platform->dialogs().answerColor(0x0000FF);
    // The first click uses up the scripted red. The second finds no answer and is cancelled, but
    // its request is recorded, so the last request shows what was offered after the pick, and the
    // text stays red.
    button("cmdColor")->click();
    button("cmdColor")->click();
    QCOMPARE(m_platform->dialogs().colorRequests().last(), 0x0000FF);
    QCOMPARE(sample->palette().color(QPalette::Text), QColor(255, 0, 0));
}

void OptionsDialogTest::fontPicker_roundsTheSizeHalfToEven_data()
{
    QTest::addColumn<double>("picked");
    QTest::addColumn<int>("stored");
    // A half goes to the even neighbour: 10.5 becomes 10, while 11.5 in the next row becomes 12.
    // Rounding halves up would give 11 here.
    QTest::newRow("10.5 to 10") << 10.5 << 10;
    QTest::newRow("11.5 to 12") << 11.5 << 12;
    QTest::newRow("12.4 to 12") << 12.4 << 12;
    QTest::newRow("12.6 to 13") << 12.6 << 13;
    // Plain rounding would give 0, which is no usable point size, so the result is held at 1 or
    // more.
    QTest::newRow("0.4 to one point") << 0.4 << 1;
}

void OptionsDialogTest::fontPicker_roundsTheSizeHalfToEven()
{
    QFETCH(double, picked);
    QFETCH(int, stored);
    OptionsDialog* dialog = open(*m_platform);
    m_platform->dialogs().answerFont(FontChoice{QStringLiteral("Arial"), picked, false, false});
    button("cmdChangeFont")->click();
    QCOMPARE(int(dialog->workingCopy().FontSize), stored);
    QCOMPARE(dialog->findChild<QLineEdit*>(QStringLiteral("txtSample"))->font().pointSize(),
             stored);
}

void OptionsDialogTest::pickers_openWithoutClosingTheDialog()
{
    PickerPlatform platform;
    OptionsDialog* dialog = open(platform);
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    button("cmdChangeFont")->click();
    // The picker has taken activation from the dialog and given it up again; the dialog must have
    // outlived both.
    QVERIFY(m_dialog);
    button("cmdColor")->click();
    QVERIFY(m_dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->workingCopy().FontName, QStringLiteral("Arial"));
    QCOMPARE(dialog->workingCopy().ForeColor, 255);
    // Both pickers must be opened with the dialog itself as their parent, not the main window.
    QCOMPARE(platform.pickers.parents, (QList<QWidget*>{dialog, dialog}));

    // Another window of the program still closes it.
    dialog->activateWindow();
    // The pickers moved activation about, so the dialog has to be active again before the main
    // window can take it away.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    m_mainWindow->activateWindow();
    QTRY_VERIFY(!m_dialog);
}

// The rows separate the name the reader stored from the face the system draws it in. They need the
// Liberation fonts, and a font setup that draws Times New Roman in Liberation Serif.
void OptionsDialogTest::fontPicker_keepsTheStoredNameOfTheFacePicked_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("picked"); // the face the reader picks; empty for none
    QTest::addColumn<int>("pickedSize"); // 0 for the size offered
    QTest::addColumn<QString>("name");   // FontName after "&Ok"
    QTest::addColumn<int>("size");

    // "Times New Roman" is drawn in Liberation Serif, which the picker
    // opens on.
    QTest::newRow("OK at once, a name drawn in another face")
        << "Times New Roman" << "" << 0 << "Times New Roman" << 12;
    QTest::newRow("OK at once, the face's own name")
        << "Liberation Serif" << "" << 0 << "Liberation Serif" << 12;
    QTest::newRow("only the size changed")
        << "Times New Roman" << "" << 17 << "Times New Roman" << 17;
    // Picking the face that already stands in for the stored name counts as no change, so the
    // stored name stays.
    QTest::newRow("the face it is drawn in, picked again")
        << "Times New Roman" << "Liberation Serif" << 0 << "Times New Roman" << 12;
    // Only a face other than the one in use replaces the stored name; the size offered, 12, is
    // kept.
    QTest::newRow("another face") << "Times New Roman" << "Liberation Sans" << 0
                                  << "Liberation Sans" << 12;
}

void OptionsDialogTest::fontPicker_keepsTheStoredNameOfTheFacePicked()
{
    QFETCH(QString, stored);
    QFETCH(QString, picked);
    QFETCH(int, pickedSize);
    QFETCH(QString, name);
    QFETCH(int, size);

    m_display.FontName = stored;
    RealPickerPlatform platform;
    open(platform);
    // This has to be set up before the click, because the click does not return until the picker
    // has closed. The captured locals are still alive when the callback runs.
    testsupport::whenModalUp([&](QWidget* modal) {
        auto* picker = qobject_cast<QFontDialog*>(modal);
        QVERIFY(picker);
        // Starts from the font the picker opened on, so a row that picks nothing hands back what
        // was offered, just as pressing OK at once would.
        QFont font = picker->currentFont();
        if (!picked.isEmpty())
            font.setFamily(picked);
        if (pickedSize > 0)
            font.setPointSize(pickedSize);
        picker->setCurrentFont(font);
        picker->accept();
    });
    button("cmdChangeFont")->click();
    button("cmdOptions(0)")->click();

    // Read from the reader's settings after OK, so this covers the whole way from the picker
    // through the working copy to the store.
    QCOMPARE(m_display.FontName, name);
    QCOMPARE(int(m_display.FontSize), size);
    QCOMPARE(m_applies, 1);
}

QTEST_MAIN(OptionsDialogTest)
#include "optionsdialog_test.moc"
