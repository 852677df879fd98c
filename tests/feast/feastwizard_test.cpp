// SPDX-License-Identifier: GPL-3.0-or-later
#include "feastview.h"

#include "core/usersettings.h"
#include "platform/book/recordset.h"
#include "platform/desktop/twips.h"

#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>

using feast::FeastWizard;

namespace {

// Drives the feast wizard through its own widgets, from its look and layout to its five steps, its
// saved name and its closing. Before each test a fresh view is opened on three rows; the test then
// calls show(), finds controls by object name and compares what they hold. Steps count from 1 but
// frames and control indexes from 0, so step n shows famFeast(n-1), goes on by cmdNext(n-1) and
// back by cmdPrevious(n-2). Tests that need the date or screen size set it before show(), and
// those that reach the selection window get there through runTheme().
QList<testsupport::Row> themeRows()
{
    return {
        {1, QStringLiteral("Grace and peace."), 3, QStringLiteral("Part A"), {}},
        {2, QStringLiteral("In grace we stand."), 4, QStringLiteral("Part B"), {}},
        {3, QStringLiteral("Nothing here."), 5, QStringLiteral("Part B"), {}},
    };
}

// Reads the label rather than StepNumber(), so that a test can hold what the user sees against the
// wizard's own count.
QString stepText(FeastWizard* wizard)
{
    return control<QLabel>(wizard, QStringLiteral("lblStepNumber"))->text();
}

// The frames that stand in view, at their left edge and shown; the others
// are out of view to the left and hidden.
QList<int> framesInView(FeastWizard* wizard)
{
    QList<int> inView;
    for (int i = 0; i < FeastWizard::StepCount; ++i) {
        auto* frame = control(wizard, QStringLiteral("famFeast(%1)").arg(i));
        // A frame that is only half switched, shown but off its place or hidden but not moved
        // away, is recorded as -1 - i: frame 0 gives -1, frame 2 gives -3. Such a number is below
        // every valid index, so the comparison in the test fails and tells which frame it was.
        // isVisible() also needs the wizard itself to be shown.
        if (frame->isVisible() && frame->x() == platform::twipsToPixelsX(1000))
            inView.append(i);
        else if (frame->isVisible() || frame->x() != platform::twipsToPixelsX(-20000))
            inView.append(-1 - i); // neither in view nor out of it
    }
    return inView;
}

} // namespace

// A slot ending in _data fills the table for the test of the same name, which Qt Test then runs
// once for each row.
class FeastWizardTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this slot by its name before each test function, and again before each row of
    // a data-driven one.
    void init();

    void window_isAFixedCentredDialog();
    void controls_haveTheirNamesCaptionsAndPlaces_data();
    void controls_haveTheirNamesCaptionsAndPlaces();
    void texts_fitTheirControls();
    void nameBox_showsWholeLines();

    void load_fillsTheStepsAndOffersTodaysFeast();
    void load_typingContinuesTheDefaultName();
    void steps_nextAndPrevious_showOneFrameAndKeepEntries();
    void leavingStep1_savesTheNameAtOnce_data();
    void leavingStep1_savesTheNameAtOnce();
    void lineBreakInName_isKeptInTheHeadings();
    void blankTheme_isRefused_data();
    void blankTheme_isRefused();
    void show_again_bringsTheOpenWizardWithItsState();
    void cancelAndCloseBox_unloadTheWizard();

private:
    // Owns the view, and through its window the wizard, for the length of one test.
    std::unique_ptr<FeastView> m_view;
};

void FeastWizardTest::init()
{
    // The new view is built before the assignment destroys the previous one, so for a moment both
    // exist.
    m_view = std::make_unique<FeastView>();
    // A failure here makes Qt Test skip the test function that was about to run, so the tests can
    // take an open book for granted.
    QVERIFY(m_view->open(themeRows()));
}

void FeastWizardTest::window_isAFixedCentredDialog()
{
    // Set before show(), because the position checked below is worked out from this screen size.
    m_view->platform.desktop().setScreenSizeTwips(20000, 15000);
    FeastWizard* wizard = m_view->show();
    QCOMPARE(wizard->objectName(), QStringLiteral("frmFeast"));
    QCOMPARE(wizard->windowTitle(), QStringLiteral("19-Day Feast Preparation Wizard"));
    QCOMPARE(wizard->windowType(), Qt::Dialog);
    QCOMPARE(wizard->parentWidget(), &m_view->window);
    QVERIFY(wizard->windowFlags() & Qt::WindowCloseButtonHint);
    // The hint covers the minimize and the maximize bit; the negated mask holds only if neither is
    // set.
    QVERIFY(!(wizard->windowFlags() & Qt::WindowMinMaxButtonsHint));
    // Equal minimum and maximum sizes are what keep the user from resizing the window.
    const QSize size = platform::twipsToPixels(FeastWizard::SizeTwips);
    QCOMPARE(wizard->minimumSize(), size);
    QCOMPARE(wizard->maximumSize(), size);
    // Centred by its frame on the 20000 x 15000 twip test screen.
    const QPoint centre = platform::twipsToPixels(QPoint(20000 / 2, 15000 / 2));
    // Two pixels of slack take up rounding: twips become whole pixels (at 15 twips to the pixel,
    // 10000 would be 666.67) and QRect::center() also works in whole numbers.
    QVERIFY(qAbs(wizard->frameGeometry().center().x() - centre.x()) <= 2);
    QVERIFY(qAbs(wizard->frameGeometry().center().y() - centre.y()) <= 2);
    QCOMPARE(control<QLabel>(wizard, QStringLiteral("lblStep"))->text(), QStringLiteral("Step"));
    // Both step labels: white on blue, centred, 13.5 point.
    for (const char* name : {"lblStep", "lblStepNumber"}) {
        auto* label = control<QLabel>(wizard, QLatin1String(name));
        QCOMPARE(label->alignment(), Qt::AlignCenter);
        // pointSizeF() gives -1 for a font sized in pixels, so this also requires that the size
        // was set in points.
        QCOMPARE(label->font().pointSizeF(), 13.5);
        // A child label paints its palette's Window colour only when it fills its own background;
        // without this flag the blue checked below would not show.
        QVERIFY(label->autoFillBackground());
        QCOMPARE(label->palette().color(QPalette::WindowText), QColor(Qt::white));
        QCOMPARE(label->palette().color(QPalette::Window), QColor(Qt::blue));
    }
}

void FeastWizardTest::controls_haveTheirNamesCaptionsAndPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("frame"); // -1: on the window
    // Relative to the parent widget. A row with a null QRect() leaves the place unchecked.
    QTest::addColumn<QRect>("placeTwips");

    QTest::newRow("step label") << "lblStep"
                                << "Step" << -1 << QRect(105, 210, 855, 435);
    QTest::newRow("step number") << "lblStepNumber"
                                 << "1 of 5" << -1 << QRect(105, 630, 855, 435);
    // The left edge, 1000, is the one framesInView() looks for. Only the first frame's place is
    // tested here, since the others stand out of view when the wizard has just opened.
    const QRect frame(1000, 105, 3270, 2115);
    QTest::newRow("frame 1") << "famFeast(0)"
                             << "Community Name" << -1 << frame;
    // Places within a frame, shared by the steps. The left button ends at 750 + 1155 = 1905 twips,
    // 90 short of the right one at 1995. On the last frame the right place goes to Cancel.
    const QRect left(750, 1575, 1155, 435);
    const QRect right(1995, 1575, 1155, 435);
    QTest::newRow("next 1") << "cmdNext(0)"
                            << ">> &Next" << 0 << right;
    // Previous buttons are numbered one behind their frames, as the first of them stands on the
    // second frame: cmdPrevious(0) on frame 1, cmdPrevious(3) on frame 4.
    QTest::newRow("previous 2") << "cmdPrevious(0)"
                                << "<< Previous" << 1 << left;
    QTest::newRow("next 2") << "cmdNext(1)"
                            << ">> &Next" << 1 << right;
    QTest::newRow("previous 3") << "cmdPrevious(1)"
                                << "<< Previous" << 2 << left;
    QTest::newRow("next 3") << "cmdNext(2)"
                            << ">> &Next" << 2 << right;
    QTest::newRow("previous 4") << "cmdPrevious(2)"
                                << "<< Previous" << 3 << left;
    QTest::newRow("next 4") << "cmdNext(3)"
                            << ">> &Next" << 3 << right;
    // The output buttons use the same two columns one row higher: they end at 1050 + 435 = 1485
    // twips, 90 above the row at 1575.
    QTest::newRow("print") << "cmdOutput(0)"
                           << "&Print" << 4 << QRect(750, 1050, 1155, 435);
    QTest::newRow("save") << "cmdOutput(1)"
                          << "&Save to Disk" << 4 << QRect(1995, 1050, 1155, 435);
    QTest::newRow("previous 5") << "cmdPrevious(3)"
                                << "<< Previous" << 4 << left;
    QTest::newRow("cancel") << "cmdcancel"
                            << "&Cancel" << 4 << right;
    QTest::newRow("label 1") << "Label1(0)"
                             << "Please enter the name of the Assembly administering this Feast. "
                                "eg 'Local Spiritual Assembly of the Ostranis of London'"
                             << 0 << QRect();
    QTest::newRow("label 2") << "Label1(1)"
                             << "Please choose the name of the Feast." << 1 << QRect();
    // The label indexes do not follow the frames here: Label1(3) stands on frame 2 and Label1(2)
    // on frame 3.
    QTest::newRow("label 3") << "Label1(3)"
                             << "How many Writings would you like to use? You will be able to "
                                "change this later if you wish."
                             << 2 << QRect();
    QTest::newRow("label 4") << "Label1(2)"
                             << "Enter ONE word describing a theme for the Writings to be "
                                "selected. eg 'unity'"
                             << 3 << QRect();
    QTest::newRow("label 5") << "Label1(4)"
                             << "How would you like to output the Writings you chose? SAVE TO "
                                "DISK is strongly recommended as it gives you more control."
                             << 4 << QRect();
    // The caption of the input rows stays empty and is not compared; for these the test checks the
    // accessible name instead.
    QTest::newRow("name box") << "txtCommunityName"
                              << "" << 0 << QRect();
    QTest::newRow("feast list") << "cmbFeastname"
                                << "" << 1 << QRect();
    QTest::newRow("number list") << "cmbNumber"
                                 << "" << 2 << QRect();
    QTest::newRow("theme box") << "txtConcept"
                               << "" << 3 << QRect();
}

void FeastWizardTest::controls_haveTheirNamesCaptionsAndPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(int, frame);
    QFETCH(QRect, placeTwips);

    FeastWizard* wizard = m_view->show();
    QWidget* widget = control(wizard, name);
    QVERIFY(widget);
    // The direct parent matters because geometry() is relative to it: the same rectangle on
    // another frame would be another spot.
    const QWidget* expectedParent =
        frame < 0 ? wizard : control(wizard, QStringLiteral("famFeast(%1)").arg(frame));
    QCOMPARE(widget->parentWidget(), expectedParent);
    // Each kind of widget keeps its caption in a different property. What is no button, label or
    // group box counts as an input, and its row must name a frame, because the parent's cast to
    // QGroupBox is dereferenced.
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        QCOMPARE(button->text(), caption);
        // No button is the window's default.
        QVERIFY(!button->isDefault());
        // In a QDialog an autoDefault button can become the default as the focus moves, so
        // isDefault() being false at one moment would not be enough.
        QVERIFY(!button->autoDefault());
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        QCOMPARE(label->text(), caption);
    } else if (auto* box = qobject_cast<QGroupBox*>(widget)) {
        QCOMPARE(box->title(), caption);
    } else {
        // An input is named by its frame's caption.
        QCOMPARE(widget->accessibleName(),
                 qobject_cast<QGroupBox*>(widget->parentWidget())->title());
    }
    if (!placeTwips.isNull())
        QCOMPARE(widget->geometry(), platform::twipsToPixels(placeTwips));
}

// Every text can be read whole in its control at the window's size.
void FeastWizardTest::texts_fitTheirControls()
{
    FeastWizard* wizard = m_view->show();
    // Run under a font configuration that hides a face, the dialog font
    // must come out in another.
    const QString hidden = qEnvironmentVariable("VELMARIN_HIDDEN_FACE");
    // QFontInfo reports the face really in use, where QFont would only repeat the one asked for.
    // With the variable unset, hidden is empty and the check passes.
    const QString face = QFontInfo(wizard->font()).family();
    QVERIFY2(hidden.isEmpty() || face != hidden, qPrintable(face));
    for (QLabel* label : wizard->findChildren<QLabel*>()) {
        // A wrapped label gets taller as it gets narrower, so its height is asked for at its
        // actual width. One that does not wrap has a fixed need in both directions, hence the
        // extra width check below.
        const int needed =
            label->wordWrap() ? label->heightForWidth(label->width()) : label->sizeHint().height();
        QVERIFY2(needed <= label->height(), qPrintable(QStringLiteral("%1 needs %2 of %3 pixels")
                                                           .arg(label->objectName())
                                                           .arg(needed)
                                                           .arg(label->height())));
        if (!label->wordWrap())
            QVERIFY2(label->sizeHint().width() <= label->width(), qPrintable(label->objectName()));
    }
    // A button's caption with a few pixels of margin on either side.
    for (QPushButton* button : wizard->findChildren<QPushButton*>()) {
        // The ampersand marks the shortcut letter and takes no room, so "&Save to Disk" is
        // measured as "Save to Disk". The 8 pixels added below are 4 on either side.
        const int caption = button->fontMetrics().horizontalAdvance(
            QString(button->text()).remove(QLatin1Char('&')));
        QVERIFY2(caption + 8 <= button->width(), qPrintable(button->objectName()));
    }
    for (QGroupBox* frame : wizard->findChildren<QGroupBox*>()) {
        QVERIFY2(frame->fontMetrics().horizontalAdvance(frame->title()) + 16 <= frame->width(),
                 qPrintable(frame->objectName()));
        // Only direct children are compared, because their geometry is in the frame's own
        // coordinates; a widget nested deeper would be measured from another origin.
        for (QWidget* inner : frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(frame->rect().contains(inner->geometry()), qPrintable(inner->objectName()));
    }
}

void FeastWizardTest::nameBox_showsWholeLines()
{
    FeastWizard* wizard = m_view->show();
    auto* name = control<platform::TextBox>(wizard, QStringLiteral("txtCommunityName"));
    // textCursor() returns a copy, so moving these two cursors leaves the box's own cursor and its
    // scroll position alone.
    QTextCursor start = name->textCursor();
    start.movePosition(QTextCursor::Start);
    QTextCursor end = name->textCursor();
    end.movePosition(QTextCursor::End);
    const QRect first = name->cursorRect(start);
    const QRect last = name->cursorRect(end);
    // The room inside the box's margins is a whole number of lines: none
    // shows cut at the bottom.
    const int line = first.height();
    // The document margin applies at top and bottom, hence twice. For instance, a viewport of 40
    // pixels with margins of 4 leaves 32, which is two lines of 16.
    const int room =
        name->viewport()->height() - 2 * int(name->document()->documentMargin());
    // Needed besides the remainder test, since a room of 0 pixels would also leave no remainder.
    QVERIFY(room >= line);
    QVERIFY2(room % line == 0,
             qPrintable(QStringLiteral("%1 pixels for lines of %2").arg(room).arg(line)));
    // In the face the program installs, the default name's two lines both
    // show.
    QVERIFY2(last.top() > first.top(), "the default name is on one line");
    // With the usual face hidden, a substitute may have taller lines, so only the whole-lines rule
    // is held there. QRect::bottom() is the last row inside the rectangle, so it must be strictly
    // less than the height.
    if (qEnvironmentVariableIsEmpty("VELMARIN_HIDDEN_FACE"))
        QVERIFY(last.bottom() < name->viewport()->height());
    // The box stays above the buttons.
    const auto* next = control<QPushButton>(wizard, QStringLiteral("cmdNext(0)"));
    // Both are children of the first frame, so their geometries can be compared directly.
    QVERIFY(name->geometry().bottom() < next->geometry().top());
}

void FeastWizardTest::load_fillsTheStepsAndOffersTodaysFeast()
{
    // The date must stand before show(), as the wizard picks the feast to offer while it loads.
    m_view->platform.desktop().setToday(QDate(2027, 6, 1));
    FeastWizard* wizard = m_view->show();
    QCOMPARE(wizard->StepNumber(), 1);
    QCOMPARE(stepText(wizard), QStringLiteral("1 of 5"));
    QCOMPARE(framesInView(wizard), QList<int>{0});
    QCOMPARE(control<platform::TextBox>(wizard, QStringLiteral("txtCommunityName"))->text(),
             m_view->CommunityName);

    auto* feasts = control<QComboBox>(wizard, QStringLiteral("cmbFeastname"));
    QCOMPARE(feasts->count(), 19);
    QCOMPARE(feasts->itemText(0), QStringLiteral("Splendor (March 21)"));
    // The list follows the feasts from March 21 round to the next March, so an index says nothing
    // about calendar month.
    QCOMPARE(feasts->itemText(18), QStringLiteral("Loftiness (March 2)"));
    // On June 1 the coming feast is offered, not the one that began before it. Four spans of 19
    // days from March 21 make 76 days, which is June 5.
    QCOMPARE(feasts->currentText(), QStringLiteral("Light (June 5)"));
    QVERIFY(!feasts->isEditable());

    auto* number = control<QComboBox>(wizard, QStringLiteral("cmbNumber"));
    QCOMPARE(number->count(), 19);
    QCOMPARE(number->itemText(0), QStringLiteral("1"));
    QCOMPARE(number->itemText(18), QStringLiteral("19"));
    QCOMPARE(number->currentText(), QStringLiteral("5"));

    // The wizard's own cursor stands on the whole book.
    QVERIFY(wizard->datFeast().isTableSource());
    QCOMPARE(wizard->datFeast().recordCount(), 3);
    QCOMPARE(wizard->datFeast().id(), 1);
}

void FeastWizardTest::load_typingContinuesTheDefaultName()
{
    FeastWizard* wizard = m_view->show();
    auto* name = control<platform::TextBox>(wizard, QStringLiteral("txtCommunityName"));
    // focusWidget() names the child holding the focus within this window even while the window is
    // not active, so the check does not depend on window activation.
    QCOMPARE(wizard->focusWidget(), name);
    QTest::keyClicks(name, QStringLiteral("Tarn"));
    // The letters land at the end, so loading must leave the text cursor behind the default name.
    // The name holds no line break either: the two lines seen in nameBox_showsWholeLines() come
    // from wrapping.
    QCOMPARE(name->text(), QStringLiteral("The Local Spiritual Assembly of the Ostranis of Tarn"));
}

void FeastWizardTest::steps_nextAndPrevious_showOneFrameAndKeepEntries()
{
    FeastWizard* wizard = m_view->show();
    auto* name = control<platform::TextBox>(wizard, QStringLiteral("txtCommunityName"));
    auto* feasts = control<QComboBox>(wizard, QStringLiteral("cmbFeastname"));
    auto* number = control<QComboBox>(wizard, QStringLiteral("cmbNumber"));
    auto* theme = control<QLineEdit>(wizard, QStringLiteral("txtConcept"));

    name->setEditedText(QStringLiteral("Assembly of Orm"));
    // Here step is the step being left. From step 1, cmdNext(0) leads to step 2, whose frame has
    // index 1, the old step's number.
    for (int step = 1; step < 4; ++step) {
        clickButton(wizard, QStringLiteral("cmdNext(%1)").arg(step - 1));
        QCOMPARE(wizard->StepNumber(), step + 1);
        QCOMPARE(stepText(wizard), QStringLiteral("%1 of 5").arg(step + 1));
        QCOMPARE(framesInView(wizard), QList<int>{step});
    }
    QCOMPARE(wizard->focusWidget(), theme);
    // Both lists are changed while their frames are out of view; walking past them in either
    // direction must not refill or reset them.
    feasts->setCurrentIndex(7);
    number->setCurrentIndex(11);
    theme->setText(QStringLiteral("unity"));

    // On the way back the button index is two below the step: from step 4, cmdPrevious(2) leads to
    // step 3, which is frame 2.
    for (int step = 4; step > 1; --step) {
        clickButton(wizard, QStringLiteral("cmdPrevious(%1)").arg(step - 2));
        QCOMPARE(wizard->StepNumber(), step - 1);
        QCOMPARE(stepText(wizard), QStringLiteral("%1 of 5").arg(step - 1));
        QCOMPARE(framesInView(wizard), QList<int>{step - 2});
    }
    QCOMPARE(name->text(), QStringLiteral("Assembly of Orm"));
    for (int step = 1; step < 4; ++step)
        clickButton(wizard, QStringLiteral("cmdNext(%1)").arg(step - 1));
    QCOMPARE(feasts->currentIndex(), 7);
    // The items run from 1 to 19, so index 11 is the number 12.
    QCOMPARE(number->currentText(), QStringLiteral("12"));
    QCOMPARE(theme->text(), QStringLiteral("unity"));
    // The last Next, cmdNext(3), is not pressed here, so no search runs and no message is due,
    // although no row contains "unity".
    QVERIFY(m_view->messages().isEmpty());
}

void FeastWizardTest::leavingStep1_savesTheNameAtOnce_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("a place") << "The Assembly of Tarn";
    QTest::newRow("two lines") << "The Assembly\r\nof Tarn";
    // An empty name is stored as it is and must read back empty, not as the default name.
    QTest::newRow("empty") << "";
    // The name is not trimmed, unlike the theme, where blanks around the word do not count.
    QTest::newRow("blanks kept") << "  Tarn  ";
}

void FeastWizardTest::leavingStep1_savesTheNameAtOnce()
{
    QFETCH(QString, typed);
    UserSettings settings;
    // Loaded first because the whole record goes back to SaveSettings() further down.
    LoadSettings(m_view->platform.settings(), settings);
    m_view->CommunityName = settings.CommunityName;
    FeastWizard* wizard = m_view->show();
    control<platform::TextBox>(wizard, QStringLiteral("txtCommunityName"))->setEditedText(typed);
    // Typing alone writes nothing, so the single write counted below belongs to the click on Next.
    QVERIFY(m_view->platform.settings().writes().isEmpty());

    clickButton(wizard, QStringLiteral("cmdNext(0)"));
    QCOMPARE(m_view->CommunityName, typed);
    const auto& writes = m_view->platform.settings().writes();
    // A failed QCOMPARE leaves the test function, so the element accesses below are reached only
    // with one write present.
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes[0].application, QStringLiteral("morvak"));
    QCOMPARE(writes[0].section, QStringLiteral("Settings"));
    QCOMPARE(writes[0].key, QStringLiteral("Communityname"));
    QCOMPARE(writes[0].value, typed);
    QCOMPARE(m_view->platform.settings().syncs(), 1);

    // Closing the program later writes the same name again, and the next
    // run reads it back.
    settings.CommunityName = m_view->CommunityName;
    QVERIFY(SaveSettings(m_view->platform.settings(), settings, m_view->platform.desktop()));
    // A fresh record, so that the typed name can only come from the settings store.
    UserSettings nextRun;
    LoadSettings(m_view->platform.settings(), nextRun);
    QCOMPARE(nextRun.CommunityName, typed);
}

void FeastWizardTest::lineBreakInName_isKeptInTheHeadings()
{
    // The feast's own first day still counts as its day: on March 21 the first feast is offered,
    // which the heading below relies on.
    m_view->platform.desktop().setToday(QDate(2027, 3, 21));
    FeastWizard* wizard = m_view->show();
    auto* name = control<platform::TextBox>(wizard, QStringLiteral("txtCommunityName"));
    // Clears the default name; otherwise the typed text would be added to its end.
    name->setText(QString());
    // Enter starts a new line of the name; the window has no default button.
    QTest::keyClicks(name, QStringLiteral("Assembly"));
    QTest::keyClick(name, Qt::Key_Return);
    QTest::keyClicks(name, QStringLiteral("of Tarn"));
    // Still step 1: Enter went into the box as a line break and did not press Next.
    QCOMPARE(wizard->StepNumber(), 1);
    QCOMPARE(name->text(), QStringLiteral("Assembly\r\nof Tarn"));

    // Takes the wizard from step 1 to the search, and so past the Next button that stores the
    // name.
    runTheme(wizard, QStringLiteral("grace"));
    QCOMPARE(m_view->CommunityName, QStringLiteral("Assembly\r\nof Tarn"));
    QListWidget* list = selectionList(wizard);
    QVERIFY(list);
    tickLines(list, {0});
    clickButton(wizard->selectWindow(), QStringLiteral("cmdFeastSelect(1)"));
    QCOMPARE(wizard->FeastWritings().size(), 1);
    // A heading joins the name, line break included, to the feast as the list shows it, then
    // leaves a blank line before the writing. Only the start is compared, so the writing's own
    // text is free to differ.
    QVERIFY(wizard->FeastWritings()[0].startsWith(
        QStringLiteral("Assembly\r\nof Tarn  -  The Feast of Splendor (March 21)\r\n\r\n")));
}

void FeastWizardTest::blankTheme_isRefused_data()
{
    QTest::addColumn<QString>("theme");
    QTest::newRow("empty") << "";
    QTest::newRow("blanks") << "   ";
}

void FeastWizardTest::blankTheme_isRefused()
{
    QFETCH(QString, theme);
    FeastWizard* wizard = m_view->show();
    runTheme(wizard, theme);
    const auto& shown = m_view->platform.messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[0].text, QStringLiteral("Please enter a concept or theme for this Feast."));
    QCOMPARE(shown[0].icon, platform::MessageIcon::Information);
    QCOMPARE(wizard->StepNumber(), 4);
    // The refusal comes before any search: no selection window is made, the cursor still stands on
    // the whole book, and the focus is in the theme box for another try.
    QVERIFY(!wizard->selectWindow());
    QVERIFY(wizard->datFeast().isTableSource());
    QCOMPARE(wizard->focusWidget(), control(wizard, QStringLiteral("txtConcept")));
}

void FeastWizardTest::show_again_bringsTheOpenWizardWithItsState()
{
    FeastWizard* wizard = m_view->show();
    clickButton(wizard, QStringLiteral("cmdNext(0)"));
    clickButton(wizard, QStringLiteral("cmdNext(1)"));
    QCOMPARE(m_view->show(), wizard);
    QCOMPARE(wizard->StepNumber(), 3);
    // Looks for wizards in any state, so a second one created but left hidden would be found too.
    QCOMPARE(m_view->window.findChildren<FeastWizard*>().size(), 1);
}

void FeastWizardTest::cancelAndCloseBox_unloadTheWizard()
{
    for (const bool byCancel : {true, false}) {
        // QPointer turns null once the wizard is deleted, which lets the loop watch for its end
        // without holding a dangling pointer.
        QPointer<FeastWizard> wizard = m_view->show();
        // Item 0 is the number 1. In the close-box pass, which does not go through runTheme(),
        // finding 5 after the next show therefore proves a fresh load.
        control<QComboBox>(wizard, QStringLiteral("cmbNumber"))->setCurrentIndex(0);
        // Cancel stands on the last step, so this pass has to complete a selection to reach it.
        // That also leaves chosen writings behind, which the next wizard must not inherit.
        if (byCancel) {
            runTheme(wizard, QStringLiteral("grace"));
            tickLines(selectionList(wizard), {1});
            clickButton(wizard->selectWindow(), QStringLiteral("cmdFeastSelect(1)"));
            QCOMPARE(wizard->StepNumber(), 5);
            clickButton(wizard, QStringLiteral("cmdcancel"));
        } else {
            clickButton(wizard, QStringLiteral("cmdNext(0)"));
            // Esc is no cancel button here; the close box is.
            QTest::keyClick(wizard, Qt::Key_Escape);
            QVERIFY(wizard->isVisible());
            QCOMPARE(wizard->StepNumber(), 2);
            wizard->close();
        }
        // Closing hides the wizard at once, but the object still exists for this check. Its
        // deletion may wait for a later event, so QTRY_VERIFY keeps events running until the
        // pointer is null or time runs out.
        QVERIFY(!wizard->isVisible());
        QTRY_VERIFY(!wizard);

        // The next show loads it afresh.
        FeastWizard* next = m_view->show();
        QCOMPARE(next->StepNumber(), 1);
        QCOMPARE(control<QComboBox>(next, QStringLiteral("cmbNumber"))->currentText(),
                 QStringLiteral("5"));
        QVERIFY(next->FeastWritings().isEmpty());
        // Waits until this wizard is gone as well; otherwise show() in the second pass could hand
        // back the one still open.
        next->close();
        QTRY_VERIFY(m_view->window.findChildren<FeastWizard*>().isEmpty());
    }
}

// Supplies main() with a QApplication. The .moc file follows because the Q_OBJECT class is defined
// in a .cpp file, so its generated code has to be compiled along with it.
QTEST_MAIN(FeastWizardTest)
#include "feastwizard_test.moc"
