// SPDX-License-Identifier: GPL-3.0-or-later
#include "feastview.h"

#include "feast/feastwriting.h"
#include "platform/desktop/twips.h"

#include <QApplication>
#include <QGroupBox>
#include <QPointer>

using feast::FeastSelectWindow;
using feast::FeastWizard;

namespace {

// Ten sections on the theme "hope", on pages 11 to 20; the fourth has no
// title.
QList<testsupport::Row> hopeRows()
{
    QList<testsupport::Row> rows;
    for (int id = 1; id <= 10; ++id)
        rows.append({id,
                     QStringLiteral("Reading %1 of hope.\r\nSecond line.").arg(id),
                     10 + id,
                     id == 4 ? QVariant() : QVariant(QStringLiteral(" Part %1 ").arg(id)),
                     {}});
    return rows;
}

QString expectedWriting(int id)
{
    // The first arg() fills every %1 and the second fills %2, so id 3 gives "Part 3  Reading 3 of
    // hope." and "Velmarin p.13". Not usable for id 4, whose title is null.
    return QStringLiteral("Tarn  -  The Feast of Splendor (March 21)\r\n\r\n"
                          "Part %1  Reading %1 of hope.\r\nSecond line.\r\n\r\n"
                          "Velmarin p.%2")
        .arg(id)
        .arg(10 + id);
}

} // namespace

// Apart from the direct check of selectionLine(), the tests open the selection through step 4 of
// the wizard, click in its list and buttons, and look at FeastWritings() and StepNumber(). The
// rule behind most of them is that step 5 is reached by confirming a selection, and that leaving
// or replacing a selection drops the earlier readings. Closed windows are held in a QPointer, as
// they may be deleted at once or a little later.
class FeastSelectTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup() { m_view.reset(); }

    void selectionLine_isPageAndTheTextsStart_data();
    void selectionLine_isPageAndTheTextsStart();
    void window_isResizableAndTheListGrowsWithIt();
    void click_ticksAndUnticksOneLine();
    void ok_buildsTheReadingsInListOrder();
    void ok_nullTitle_readingStartsWithTheTwoBlanks();
    void ok_nothingTicked_isRefusedAndForgetsTheEarlierSelection();
    void cancelEscapeAndCloseBox_emptyTheSelection_data();
    void cancelEscapeAndCloseBox_emptyTheSelection();
    void nextAgainFromStep5_runsTheQueryAgain();
    void selection_isModelessAndOpensOnce();
    void newThemeAnsweredNo_leavesNoOldSelectionOpen();
    void walkedBackUnderAnOpenSelection_closesItAndStepFiveNeedsANewOne_data();
    void walkedBackUnderAnOpenSelection_closesItAndStepFiveNeedsANewOne();
    void ok_headsTheReadingsWithWhatTheWizardShowsThen();

private:
    // The wizard for "Tarn" on Splendor, with the selection window open.
    FeastWizard* openSelection();

    std::unique_ptr<FeastView> m_view;
};

void FeastSelectTest::init()
{
    m_view = std::make_unique<FeastView>();
    m_view->CommunityName = QStringLiteral("Tarn");
    m_view->platform.desktop().setToday(QDate(2027, 3, 10));
    QVERIFY(m_view->open(hopeRows()));
}

// Returns null when the query brought up no window, so callers check it before they go on.
FeastWizard* FeastSelectTest::openSelection()
{
    FeastWizard* wizard = m_view->show();
    runTheme(wizard, QStringLiteral("hope"));
    return wizard->selectWindow() ? wizard : nullptr;
}

void FeastSelectTest::selectionLine_isPageAndTheTextsStart_data()
{
    QTest::addColumn<QVariant>("page");
    QTest::addColumn<QVariant>("body");
    QTest::addColumn<QString>("line");

    const QString seventy = QString(70, QLatin1Char('x'));
    // The dots follow even a text that was not cut, so its own full stop makes four.
    QTest::newRow("short text, whole")
        << QVariant(12) << QVariant("Be kind.") << "Page: 12    Be kind....";
    QTest::newRow("long text, 70 characters")
        << QVariant(3) << QVariant(seventy + "yz") << "Page: 3    " + seventy + "...";
    // Cutting before trimming would spend three of the seventy places on blanks and leave 67
    // letters.
    QTest::newRow("blanks trimmed first")
        << QVariant(3) << QVariant("   " + seventy + "  ") << "Page: 3    " + seventy + "...";
    // A null page leaves its place empty: the blank after the colon and the four before the text
    // stand together as five.
    QTest::newRow("null page") << QVariant() << QVariant("Text") << "Page:     Text...";
    QTest::newRow("null text") << QVariant(7) << QVariant() << "Page: 7    ...";
    // A "\r\n" pair counts as one break and gives one blank, not two.
    QTest::newRow("line break shows as a blank")
        << QVariant(7) << QVariant("One.\r\nTwo.\nThree.") << "Page: 7    One. Two. Three....";
    // Seventy characters as the reader sees them, whatever units each
    // takes: emoji early on take none off the end, and none is halved.
    const QString emoji = QStringLiteral("\U0001F600");
    const QString sixtyNine(69, QLatin1Char('x'));
    const QString sixty(60, QLatin1Char('x'));
    // Ten emoji and sixty letters are 70 characters but 80 QString units, as an emoji takes two. A
    // cut at 70 units would lose the last ten letters.
    QTest::newRow("emoji early on take no character off the end")
        << QVariant(3) << QVariant(emoji.repeated(10) + sixty + "yz")
        << "Page: 3    " + emoji.repeated(10) + sixty + "...";
    // Here the seventieth character covers units 70 and 71, so a cut at 70 units would leave half
    // an emoji.
    QTest::newRow("an emoji as the seventieth character kept")
        << QVariant(3) << QVariant(sixtyNine + emoji + "yz") << "Page: 3    " + sixtyNine + emoji + "...";
    // The "y" is the seventieth character, so the emoji is the seventy-first and goes.
    QTest::newRow("an emoji after the seventieth left out")
        << QVariant(3) << QVariant(sixtyNine + "y" + emoji) << "Page: 3    " + sixtyNine + "y...";
}

void FeastSelectTest::selectionLine_isPageAndTheTextsStart()
{
    QFETCH(QVariant, page);
    QFETCH(QVariant, body);
    QFETCH(QString, line);
    QCOMPARE(feast::selectionLine(page, body), line);
}

void FeastSelectTest::window_isResizableAndTheListGrowsWithIt()
{
    // Set before the window opens, because it is centred on this screen as it appears.
    m_view->platform.desktop().setScreenSizeTwips(20000, 15000);
    FeastWizard* wizard = openSelection();
    QVERIFY(wizard);
    FeastSelectWindow* select = wizard->selectWindow();
    QCOMPARE(select->objectName(), QStringLiteral("frmFeastSelect"));
    QCOMPARE(select->windowTitle(), QStringLiteral("Select those Writtings for your Feast"));
    QCOMPARE(select->windowType(), Qt::Window);
    QVERIFY(select->windowFlags() & Qt::WindowMinMaxButtonsHint);
    QVERIFY(select->windowFlags() & Qt::WindowCloseButtonHint);
    QCOMPARE(select->windowModality(), Qt::NonModal);
    QCOMPARE(select->size(), platform::twipsToPixels(QSize(7800, 5010)));
    // Centred by its frame on the 20000 x 15000 twip test screen.
    const QPoint centre = platform::twipsToPixels(QPoint(20000 / 2, 15000 / 2));
    // Two pixels of play allow for rounding in the conversion and in halving the frame.
    QVERIFY(qAbs(select->frameGeometry().center().x() - centre.x()) <= 2);
    QVERIFY(qAbs(select->frameGeometry().center().y() - centre.y()) <= 2);

    auto* frame = control<QGroupBox>(select, QStringLiteral("famFeast"));
    QListWidget* list = selectionList(wizard);
    auto* ok = control<QPushButton>(select, QStringLiteral("cmdFeastSelect(1)"));
    auto* cancel = control<QPushButton>(select, QStringLiteral("cmdFeastSelect(0)"));
    QCOMPARE(frame->title(), QStringLiteral("Click on those Writings you would like."));
    QCOMPARE(list->accessibleName(), frame->title());
    QCOMPARE(ok->text(), QStringLiteral("&Ok"));
    QCOMPARE(cancel->text(), QStringLiteral("&Cancel"));
    QVERIFY(ok->isDefault());
    QCOMPARE(frame->geometry(), platform::twipsToPixels(QRect(0, 105, 7770, 4335)));
    QCOMPARE(list->geometry(), platform::twipsToPixels(QRect(120, 240, 7560, 3960)));
    QCOMPARE(ok->geometry(), platform::twipsToPixels(QRect(5250, 4515, 1170, 435)));
    QCOMPARE(cancel->geometry(), platform::twipsToPixels(QRect(6510, 4515, 1170, 435)));
    QCOMPARE(list->count(), 10);
    QVERIFY(list->selectedItems().isEmpty());

    // Width and height grow by different amounts, so mixing up the two axes would show.
    const QSize grow = platform::twipsToPixels(QSize(1500, 3000));
    const QSize listBefore = list->size();
    const QPoint okBefore = ok->pos();
    select->resize(select->size() + grow);
    // Retries while events are handled, since the new geometry need not be in place at once.
    QTRY_COMPARE(list->size(), listBefore + grow);
    // The button has to move by the whole growth. manhattanLength() adds the errors of both axes,
    // so together they may come to two pixels.
    QVERIFY(
        std::abs((ok->pos() - okBefore - QPoint(grow.width(), grow.height())).manhattanLength()) <=
        2);
    QCOMPARE(ok->size(), platform::twipsToPixels(QSize(1170, 435)));
    QVERIFY(select->rect().contains(cancel->geometry()));
}

void FeastSelectTest::click_ticksAndUnticksOneLine()
{
    FeastWizard* wizard = openSelection();
    QVERIFY(wizard);
    QListWidget* list = selectionList(wizard);
    tickLines(list, {3, 1, 3});
    QCOMPARE(list->selectedItems().size(), 1);
    QVERIFY(list->item(1)->isSelected());
    QVERIFY(!list->item(3)->isSelected());
}

void FeastSelectTest::ok_buildsTheReadingsInListOrder()
{
    FeastWizard* wizard = openSelection();
    QVERIFY(wizard);
    QPointer<FeastSelectWindow> select = wizard->selectWindow();
    tickLines(selectionList(wizard), {5, 2, 9});
    clickButton(select, QStringLiteral("cmdFeastSelect(1)"));

    QCOMPARE(wizard->FeastWritings(),
             (QStringList{expectedWriting(3), expectedWriting(6), expectedWriting(10)}));
    // The window may already be deleted or just hidden; either counts as closed.
    QVERIFY(!select || !select->isVisible());
    QCOMPARE(wizard->StepNumber(), 5);
    QVERIFY(m_view->messages().isEmpty());
}

void FeastSelectTest::ok_nullTitle_readingStartsWithTheTwoBlanks()
{
    FeastWizard* wizard = openSelection();
    QVERIFY(wizard);
    tickLines(selectionList(wizard), {3});
    clickButton(wizard->selectWindow(), QStringLiteral("cmdFeastSelect(1)"));
    QCOMPARE(wizard->FeastWritings().size(), 1);
    // Piece 0 is the heading, piece 1 the blank line and piece 2 the start of the reading.
    const QStringList lines = wizard->FeastWritings()[0].split(QStringLiteral("\r\n"));
    QCOMPARE(lines[1], QString());
    // The two blanks that part title and text stay even when there is no title before them.
    QCOMPARE(lines[2], QStringLiteral("  Reading 4 of hope."));
    QCOMPARE(lines.last(), QStringLiteral("Velmarin p.14"));
}

void FeastSelectTest::ok_nothingTicked_isRefusedAndForgetsTheEarlierSelection()
{
    FeastWizard* wizard = openSelection();
    QVERIFY(wizard);
    tickLines(selectionList(wizard), {0});
    clickButton(wizard->selectWindow(), QStringLiteral("cmdFeastSelect(1)"));
    QCOMPARE(wizard->StepNumber(), 5);
    // cmdPrevious(3) leads from step 5 back to 4, and cmdNext(3) runs the query again and opens a
    // new window with nothing ticked.
    clickButton(wizard, QStringLiteral("cmdPrevious(3)"));
    clickButton(wizard, QStringLiteral("cmdNext(3)"));
    FeastSelectWindow* select = wizard->selectWindow();
    QVERIFY(select);

    clickButton(select, QStringLiteral("cmdFeastSelect(1)"));
    const auto& shown = m_view->platform.messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[0].text, QStringLiteral("Please select at least one item please."));
    QCOMPARE(shown[0].icon, platform::MessageIcon::Information);
    // The refusal keeps the window open for another try, yet the reading confirmed in the first
    // round is already gone.
    QVERIFY(select->isVisible());
    QVERIFY(wizard->FeastWritings().isEmpty());
    QCOMPARE(wizard->StepNumber(), 4);
}

void FeastSelectTest::cancelEscapeAndCloseBox_emptyTheSelection_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("cancel") << "cancel";
    QTest::newRow("escape") << "escape";
    QTest::newRow("close box") << "close box";
}

// Also a selection confirmed earlier is gone: step 5 never shows readings
// that are not the ones the reader last saw.
void FeastSelectTest::cancelEscapeAndCloseBox_emptyTheSelection()
{
    QFETCH(QString, how);
    FeastWizard* wizard = openSelection();
    QVERIFY(wizard);
    tickLines(selectionList(wizard), {0});
    clickButton(wizard->selectWindow(), QStringLiteral("cmdFeastSelect(1)"));
    clickButton(wizard, QStringLiteral("cmdPrevious(3)"));
    clickButton(wizard, QStringLiteral("cmdNext(3)"));
    QPointer<FeastSelectWindow> select = wizard->selectWindow();
    QVERIFY(select);
    // A tick that was set but not confirmed must not turn into a reading when the window is left.
    tickLines(selectionList(wizard), {1});

    // All three ways out have to end alike, whether by button, key or window frame.
    if (how == "cancel")
        clickButton(select, QStringLiteral("cmdFeastSelect(0)"));
    else if (how == "escape")
        QTest::keyClick(select, Qt::Key_Escape);
    else
        QVERIFY(select->close());

    QVERIFY(!select || !select->isVisible());
    QVERIFY(wizard->FeastWritings().isEmpty());
    QCOMPARE(wizard->StepNumber(), 4);
    // Hiding is not enough: the window must be deleted too, which may happen only when events are
    // next handled.
    QTRY_VERIFY(!select);
}

void FeastSelectTest::nextAgainFromStep5_runsTheQueryAgain()
{
    FeastWizard* wizard = openSelection();
    QVERIFY(wizard);
    tickLines(selectionList(wizard), {0});
    clickButton(wizard->selectWindow(), QStringLiteral("cmdFeastSelect(1)"));
    clickButton(wizard, QStringLiteral("cmdPrevious(3)"));
    QCOMPARE(wizard->StepNumber(), 4);
    // Just one of the ten texts holds "Reading 7". "Reading 1" would not do, as it also occurs in
    // "Reading 10".
    control<QLineEdit>(wizard, QStringLiteral("txtConcept"))->setText(QStringLiteral("Reading 7"));
    clickButton(wizard, QStringLiteral("cmdNext(3)"));
    QListWidget* list = selectionList(wizard);
    QVERIFY(list);
    QCOMPARE(list->count(), 1);
    tickLines(list, {0});
    clickButton(wizard->selectWindow(), QStringLiteral("cmdFeastSelect(1)"));
    QCOMPARE(wizard->FeastWritings(), QStringList{expectedWriting(7)});
}

void FeastSelectTest::selection_isModelessAndOpensOnce()
{
    m_view->window.show();
    FeastWizard* wizard = openSelection();
    QVERIFY(wizard);
    QPointer<FeastSelectWindow> first = wizard->selectWindow();
    // The main window takes the reader's input while the writings are picked.
    QCOMPARE(QApplication::activeModalWidget(), nullptr);
    // Leaving step 4 again opens a fresh selection in place of the open one.
    clickButton(wizard, QStringLiteral("cmdNext(3)"));
    // The replaced window has to be destroyed, or it would still count among the wizard's children
    // below.
    QTRY_VERIFY(!first);
    QVERIFY(wizard->selectWindow());
    QCOMPARE(wizard->findChildren<FeastSelectWindow*>().size(), 1);
}

void FeastSelectTest::newThemeAnsweredNo_leavesNoOldSelectionOpen()
{
    FeastWizard* wizard = openSelection();
    QVERIFY(wizard);
    QPointer<FeastSelectWindow> first = wizard->selectWindow();
    // Ten sections hold "hope"; asking for more brings the question, and No
    // keeps the wizard at step 4. The old list showed the record set that
    // the new query replaced, so it must be gone.
    m_view->platform.messageBox().answerNextQuestion(platform::MessageAnswer::No);
    // The wizard is already at step 4, so runTheme() skips its walk, sets the number to 12 and
    // clicks Next. The answer is queued before that, since the question comes up during the click.
    runTheme(wizard, QStringLiteral("hope"), 12);
    QTRY_VERIFY(!first);
    QVERIFY(!wizard->selectWindow());
    QCOMPARE(wizard->StepNumber(), 4);
}

void FeastSelectTest::walkedBackUnderAnOpenSelection_closesItAndStepFiveNeedsANewOne_data()
{
    QTest::addColumn<bool>("confirmedBefore"); // a selection confirmed at step 5 before
    QTest::newRow("the first selection") << false;
    QTest::newRow("after a confirmed selection") << true;
}

// Walks from step 4 to 2 with a selection open, changes the feast and comes forward again. Old
// readings must not survive this, whether or not a selection had been confirmed before.
void FeastSelectTest::walkedBackUnderAnOpenSelection_closesItAndStepFiveNeedsANewOne()
{
    QFETCH(bool, confirmedBefore);
    FeastWizard* wizard = openSelection();
    QVERIFY(wizard);
    // Confirms a reading and returns to an open selection, so that there is something old to
    // forget.
    if (confirmedBefore) {
        tickLines(selectionList(wizard), {0});
        clickButton(wizard->selectWindow(), QStringLiteral("cmdFeastSelect(1)"));
        QCOMPARE(wizard->StepNumber(), 5);
        clickButton(wizard, QStringLiteral("cmdPrevious(3)"));
        clickButton(wizard, QStringLiteral("cmdNext(3)"));
    }
    QPointer<FeastSelectWindow> select = wizard->selectWindow();
    QVERIFY(select);
    tickLines(selectionList(wizard), {1});

    // The reader raises the wizard and walks back to the feast.
    clickButton(wizard, QStringLiteral("cmdPrevious(2)"));
    QCOMPARE(wizard->StepNumber(), 3);
    QVERIFY(!select || !select->isVisible());
    QVERIFY(wizard->FeastWritings().isEmpty());
    clickButton(wizard, QStringLiteral("cmdPrevious(1)"));
    QCOMPARE(wizard->StepNumber(), 2);
    QTRY_VERIFY(!select);
    control<QComboBox>(wizard, QStringLiteral("cmbFeastname"))->setCurrentIndex(15); // Honour

    // Step 5 comes only from step 4, by a new selection under the new feast.
    clickButton(wizard, QStringLiteral("cmdNext(1)"));
    clickButton(wizard, QStringLiteral("cmdNext(2)"));
    QCOMPARE(wizard->StepNumber(), 4);
    // Arriving at step 4 opens no selection by itself; that takes the Next click below.
    QVERIFY(!wizard->selectWindow());
    clickButton(wizard, QStringLiteral("cmdNext(3)"));
    tickLines(selectionList(wizard), {1});
    clickButton(wizard->selectWindow(), QStringLiteral("cmdFeastSelect(1)"));
    QCOMPARE(wizard->StepNumber(), 5);
    QCOMPARE(wizard->FeastWritings(),
             QStringList{expectedWriting(2).replace(QStringLiteral("Splendor (March 21)"),
                                                    QStringLiteral("Honour (December 31)"))});
}

void FeastSelectTest::ok_headsTheReadingsWithWhatTheWizardShowsThen()
{
    FeastWizard* wizard = openSelection();
    QVERIFY(wizard);
    // However the wizard came to show another name and feast while the
    // list was up, "&Ok" heads the readings with those.
    control<platform::TextBox>(wizard, QStringLiteral("txtCommunityName"))
        ->setText(QStringLiteral("Fell"));
    // Changed directly in the controls while the list is open, after the query ran under "Tarn"
    // and Splendor.
    control<QComboBox>(wizard, QStringLiteral("cmbFeastname"))->setCurrentIndex(1); // Glory
    tickLines(selectionList(wizard), {0});
    clickButton(wizard->selectWindow(), QStringLiteral("cmdFeastSelect(1)"));
    // The heading is put together when "&Ok" is clicked, so name, feast and date must all be the
    // new ones, while the body is still that of id 1.
    QCOMPARE(wizard->FeastWritings(),
             QStringList{expectedWriting(1).replace(
                 QStringLiteral("Tarn  -  The Feast of Splendor (March 21)"),
                 QStringLiteral("Fell  -  The Feast of Glory (April 9)"))});
}

QTEST_MAIN(FeastSelectTest)
#include "feastselect_test.moc"
