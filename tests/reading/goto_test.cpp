// SPDX-License-Identifier: GPL-3.0-or-later
#include "readingview.h"

#include "reading/gotodialog.h"
#include "reading/leadingnumber.h"
#include "reading/sectionlist.h"

#include "tests/support/bookfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

using testsupport::Row;

// Drives the two ways of jumping through a book, the page dialog and the list of parts, against a
// real view opened on a small book file. A test opens the view, which starts at section 1, acts on
// the dialog or list, then reads the outcome from the current record's id, the messages shown and
// whether the dialog still exists. A jump moves the record at once, while the dialog disappears
// later through the event loop, so its end is polled. The number parser behind the page box is
// tested on its own as well.
class GotoTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("morvak.mdb"));
        // The gaps between pages matter. Page 15 has a section within the next ten pages, on 20,
        // while page 100 has none before 269. Two sections share page 3, and section 4 spells its
        // part title in lower case to test matching without regard to case.
        testsupport::writeBook(
            m_path,
            {
                {1, QStringLiteral("front"), 3, QVariant(), {}},
                {2, QStringLiteral("gate one"), 3, QStringLiteral("The Gate of Morning"), {}},
                {3, QStringLiteral("gate two"), 12, QStringLiteral("The Gate of Morning"), {}},
                {4, QStringLiteral("hand one"), 20, QStringLiteral("the open hand"), {}},
                {5, QStringLiteral("hand two"), 269, QStringLiteral("The Open Hand"), {}},
            });
    }

    void leadingNumber_data();
    void leadingNumber();
    void go_data();
    void go();
    void dialogOpens_withPagesThreeTo269();
    void enterInThePageBox_goes();
    void typedPage_isTakenAsTyped_data();
    void typedPage_isTakenAsTyped();
    void deactivation_beepsAndReturnsToTheFront();
    void sectionListFill_movesNothing();
    void sectionListPick_goesToThePartsFirstSection();
    void sectionListInQueryMode_refuses();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void GotoTest::leadingNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("value");
    QTest::newRow("plain") << "12" << qint64(12);
    QTest::newRow("letters after") << "12abc" << qint64(12);
    QTest::newRow("leading blanks") << "  12" << qint64(12);
    // Text without a leading number gives 0, which lies below page 3, so the dialog's range check
    // turns it away without a separate test for letters.
    QTest::newRow("letters only") << "abc" << qint64(0);
    QTest::newRow("empty") << "" << qint64(0);
    QTest::newRow("sign") << "-4" << qint64(-4);
    // Cut off, not rounded: rounding would give 13.
    QTest::newRow("decimals dropped") << "12.9" << qint64(12);
    // The digits exceed what a qint64 can hold. The result stops at 2^40 instead, still far above
    // 269, so it can never wrap round into a valid page.
    QTest::newRow("too long never wraps") << "99999999999999999999999" << (qint64(1) << 40);
}

void GotoTest::leadingNumber()
{
    QFETCH(QString, text);
    QFETCH(qint64, value);
    QCOMPARE(reading::leadingNumber(text), value);
}

void GotoTest::go_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("rangeMessage");
    QTest::addColumn<qint64>("expectedId");
    QTest::newRow("2 is out of range") << "2" << true << qint64(1);
    QTest::newRow("270 is out of range") << "270" << true << qint64(1);
    QTest::newRow("letters read as 0") << "abc" << true << qint64(1);
    // Sections 1 and 2 are both on page 3 and the first one wins. The view already stands there,
    // so this row mainly shows that the lower bound is accepted without a message.
    QTest::newRow("3") << "3" << false << qint64(1);
    QTest::newRow("269") << "269" << false << qint64(5);
    QTest::newRow("12abc reads 12") << "12abc" << false << qint64(3);
    QTest::newRow("blanks then 12") << "  12" << false << qint64(3);
    // 15 lies between sections 3 and 4. The search goes forward to page 20, five pages on, and not
    // back to 12.
    QTest::newRow("a page without a section: the next within ten") << "15" << false << qint64(4);
    // The next section after 100 is on 269, too far away. The page is valid, so no message appears
    // and the dialog still closes.
    QTest::newRow("nothing within ten pages: the page stays") << "100" << false << qint64(1);
}

void GotoTest::go()
{
    QFETCH(QString, typed);
    QFETCH(bool, rangeMessage);
    QFETCH(qint64, expectedId);

    ReadingView view(1);
    QVERIFY(view.open(m_path));
    // The dialog deletes itself after a successful jump. QPointer turns null when that happens,
    // which lets the test watch for it without touching freed memory.
    QPointer<reading::GotoDialog> dialog =
        new reading::GotoDialog(view.context(), view.navigator, &view.window);
    dialog->show();
    auto* pages = dialog->findChild<QComboBox*>(QStringLiteral("cmbPage"));
    QVERIFY(pages);
    pages->setEditText(typed);
    dialog->findChild<QPushButton*>(QStringLiteral("cmdGoto(0)"))->click();

    QCOMPARE(view.records().id(), expectedId);
    // The flag must be down after a refused number as well as after a jump.
    QVERIFY(!view.flags.PageSearchActive);
    if (rangeMessage) {
        QCOMPARE(view.messages(),
                 QStringList{QStringLiteral("Please enter or choose a number between 3 and 269")});
        // After a refusal the dialog stays open so the reader can correct the number, which leaves
        // it to the test to delete.
        QVERIFY(dialog && dialog->isVisible());
        delete dialog;
    } else {
        QVERIFY(view.messages().isEmpty());
        QTRY_VERIFY(!dialog);
    }
}

void GotoTest::dialogOpens_withPagesThreeTo269()
{
    ReadingView view(1);
    QVERIFY(view.open(m_path));
    // A stack object works here because no button is pressed. A successful jump would make the
    // dialog delete itself, which is only valid for one made with new.
    reading::GotoDialog dialog(view.context(), view.navigator, &view.window);
    auto* pages = dialog.findChild<QComboBox*>(QStringLiteral("cmbPage"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Go to page..."));
    // Pages 3 to 269 inclusive are 269 - 3 + 1 = 267 entries, so the entry at index i is page i +
    // 3.
    QCOMPARE(pages->count(), 267);
    QCOMPARE(pages->itemText(0), QStringLiteral("3"));
    QCOMPARE(pages->itemText(266), QStringLiteral("269"));
    QCOMPARE(pages->currentText(), QStringLiteral("3"));
    // Being the default button is what lets Enter in the dialog trigger the jump.
    QVERIFY(dialog.findChild<QPushButton*>(QStringLiteral("cmdGoto(0)"))->isDefault());
    QCOMPARE(dialog.findChild<QPushButton*>(QStringLiteral("cmdGoto(1)"))->text(),
             QStringLiteral("&Cancel"));
}

void GotoTest::enterInThePageBox_goes()
{
    ReadingView view(1);
    QVERIFY(view.open(m_path));
    view.window.show();
    QPointer<reading::GotoDialog> dialog =
        new reading::GotoDialog(view.context(), view.navigator, &view.window);
    dialog->show();
    auto* pages = dialog->findChild<QComboBox*>(QStringLiteral("cmbPage"));
    pages->setEditText(QStringLiteral("20"));
    // The key is sent straight to the inner line edit, so this test does not depend on which
    // window is active.
    QTest::keyClick(pages->lineEdit(), Qt::Key_Return);
    QCOMPARE(view.records().id(), 4);
    QTRY_VERIFY(!dialog);
}

void GotoTest::typedPage_isTakenAsTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("rangeMessage");
    QTest::addColumn<qint64>("expectedId");
    // Pages 20 to 29 and 100 to 199 begin with these digits: nothing may
    // complete them.
    QTest::newRow("1") << "1" << true << qint64(1);
    QTest::newRow("2") << "2" << true << qint64(1);
    QTest::newRow("15") << "15" << false << qint64(4);
    QTest::newRow("20") << "20" << false << qint64(4);
}

void GotoTest::typedPage_isTakenAsTyped()
{
    QFETCH(QString, typed);
    QFETCH(bool, rangeMessage);
    QFETCH(qint64, expectedId);

    ReadingView view(1);
    QVERIFY(view.open(m_path));
    view.window.show();
    QPointer<reading::GotoDialog> dialog =
        new reading::GotoDialog(view.context(), view.navigator, &view.window);
    dialog->show();
    dialog->activateWindow();
    // Focus is only set once the window is active, and the check on focusWidget() would fail
    // before that.
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    auto* pages = dialog->findChild<QComboBox*>(QStringLiteral("cmbPage"));
    // An editable combo box is the focus proxy of its line edit, so the box itself reports the
    // focus and the keys are sent to it.
    QCOMPARE(QApplication::focusWidget(), pages);

    // The reader types over the "3" the dialog opens with, key by key.
    QTest::keyClicks(pages, typed);
    // Fails if the first key was added to the "3" instead of replacing it, or if completion turned
    // "2" into "20".
    QCOMPARE(pages->currentText(), typed);
    QTest::keyClick(pages, Qt::Key_Return);

    QCOMPARE(view.records().id(), expectedId);
    if (rangeMessage) {
        QCOMPARE(view.messages(),
                 QStringList{QStringLiteral("Please enter or choose a number between 3 and 269")});
        QVERIFY(dialog && dialog->isVisible());
        delete dialog;
    } else {
        QVERIFY(view.messages().isEmpty());
        QTRY_VERIFY(!dialog);
    }
}

void GotoTest::deactivation_beepsAndReturnsToTheFront()
{
    ReadingView view(1);
    QVERIFY(view.open(m_path));
    view.window.show();
    auto* dialog = new reading::GotoDialog(view.context(), view.navigator, &view.window);
    dialog->show();
    dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(dialog));

    view.window.activateWindow();
    // Activation changes arrive as events, so the beep and the return to the front are both waited
    // for.
    QTRY_COMPARE(view.platform.desktop().beeps(), 1);
    QTRY_VERIFY(dialog->isActiveWindow());
    delete dialog;
}

void GotoTest::sectionListFill_movesNothing()
{
    ReadingView view(1);
    QVERIFY(view.open(m_path));
    // Start far from the first part. If filling the list counted as a pick of entry 0, the record
    // would jump from 5 to 2.
    view.records().moveLast();
    QComboBox list(&view.window);
    reading::SectionList sections(view.context(), list);
    sections.fill({QStringLiteral("The Gate of Morning"), QStringLiteral("The Open Hand")});
    QCOMPARE(list.currentIndex(), 0);
    QCOMPARE(view.records().id(), 5);
    QVERIFY(!view.flags.SectionListFilling);
}

void GotoTest::sectionListPick_goesToThePartsFirstSection()
{
    ReadingView view(1);
    QVERIFY(view.open(m_path));
    QComboBox list(&view.window);
    reading::SectionList sections(view.context(), list);
    // The blanks around the second title must not prevent a match with the book's title.
    sections.fill({QStringLiteral("The Gate of Morning"), QStringLiteral(" The Open Hand ")});
    // Titles match the book's part titles without regard to case.
    sections.cmbGoto_Click(1);
    // Section 4 is "the open hand" and section 5 "The Open Hand". A match that minded case would
    // land on 5.
    QCOMPARE(view.records().id(), 4);
    sections.cmbGoto_Click(0);
    // This pick goes backwards, from 4 to 2, so the search has to cover the sections before the
    // current one too.
    QCOMPARE(view.records().id(), 2);
    QVERIFY(view.messages().isEmpty());
}

void GotoTest::sectionListInQueryMode_refuses()
{
    ReadingView view(1);
    QVERIFY(view.open(m_path));
    QComboBox list(&view.window);
    reading::SectionList sections(view.context(), list);
    sections.fill({QStringLiteral("The Gate of Morning"), QStringLiteral("The Open Hand")});
    // Raised only after opening and filling, so the pick is the one step that runs in query mode.
    view.flags.QueryActive = true;
    sections.cmbGoto_Click(1);
    QCOMPARE(view.records().id(), 1);
    QCOMPARE(view.messages(), QStringList{reading::SectionList::QueryRefusal});
    QCOMPARE(view.platform.messageBox().shown().first().icon, platform::MessageIcon::Exclamation);
}

QTEST_MAIN(GotoTest)
#include "goto_test.moc"
