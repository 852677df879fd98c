// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mainformlayout.h"

#include <QTest>

#include <utility>

// Checks the arithmetic that places the main form's boxes, in twips, without opening a window.
// Three table-driven tests feed MainFormResize, noteHeightWhileDragging and noteHeightOnRelease
// with rows from their _data slots. A resize starts from a current layout as well as from the new
// size, so a row can show which old values survive when a new one would come out negative. The
// metatype declaration lets a whole layout travel as a table column, and the toString overload
// prints both layouts when they differ.
Q_DECLARE_METATYPE(MainFormLayout)

namespace {

char* toString(const TwipRect& r)
{
    return qstrdup(QByteArray("(" + QByteArray::number(r.left) + ", " + QByteArray::number(r.top) +
                              "; " + QByteArray::number(r.width) + " x " +
                              QByteArray::number(r.height) + ")"));
}

} // namespace

// Shown field by field when a comparison fails.
char* toString(const MainFormLayout& l)
{
    // QCOMPARE finds this overload through the namespace of its argument type, so it has to stay
    // outside the unnamed namespace. The returned copy comes from new[] by way of qstrdup, and Qt
    // Test frees it with delete[].
    QByteArray text = "frames top " + QByteArray::number(l.famTextToLookForTop) + "/" +
                      QByteArray::number(l.famMoveTop) + "/" + QByteArray::number(l.famQueryTop) +
                      "/" + QByteArray::number(l.famGoToTop);
    for (const auto& [name, rect] :
         {std::pair{"famHidden", &l.famHidden}, std::pair{"txtMain", &l.txtMain},
          std::pair{"cmdBar", &l.cmdBar}, std::pair{"txtNote", &l.txtNote}}) {
        char* part = toString(*rect);
        text += QByteArray(" ") + name + " " + part;
        delete[] part;
    }
    return qstrdup(text);
}

namespace {

MainFormLayout layoutOf(int framesTop, TwipRect famHidden, TwipRect txtMain, TwipRect cmdBar,
                        TwipRect txtNote)
{
    MainFormLayout l;
    // The four frames stand in one row, so a single number gives the top of them all.
    l.famTextToLookForTop = l.famMoveTop = l.famQueryTop = l.famGoToTop = framesTop;
    l.famHidden = famHidden;
    l.txtMain = txtMain;
    l.cmdBar = cmdBar;
    l.txtNote = txtNote;
    return l;
}

// 12000 x 8000 twips with the note pane shown, 700 twips high.
const MainFormLayout shown12000x8000 = layoutOf(6855, {0, 0, 12000, 6805}, {50, 150, 11900, 5685},
                                                {50, 5835, 11900, 195}, {50, 6030, 11900, 700});

} // namespace

class MainFormLayoutTest : public QObject {
    Q_OBJECT

private slots:
    void resize_data();
    void resize();
    void dragging_data();
    void dragging();
    void release_data();
    void release();
};

void MainFormLayoutTest::resize_data()
{
    QTest::addColumn<MainFormLayout>("current");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<bool>("viewNote");
    QTest::addColumn<int>("noteHeight");
    QTest::addColumn<MainFormLayout>("expected");

    const MainFormLayout fresh;
    const MainFormLayout hidden12000x8000 =
        layoutOf(6855, {0, 0, 12000, 6805}, {50, 150, 11900, 6580}, {-20000, 5835, 11900, 195},
                 {-20000, 6030, 11900, 700});

    // The pane is 6855 - 50 = 6805 high. Taking off the top margin 150, the note 700, the bar 195
    // and the bottom gap 75 leaves 5685 for the text, so the bar starts at 150 + 5685 = 5835.
    QTest::newRow("12000 x 8000, note shown")
        << fresh << 12000 << 8000 << true << 700 << shown12000x8000;
    // Without bar and note the text gets 6805 - 150 - 75 = 6580. The two boxes only change their
    // left edge to -20000.
    QTest::newRow("12000 x 8000, note hidden: note and bar out of sight, geometry kept")
        << shown12000x8000 << 12000 << 8000 << false << 700 << hidden12000x8000;
    QTest::newRow("note shown again: the same places as before")
        << hidden12000x8000 << 12000 << 8000 << true << 700 << shown12000x8000;
    QTest::newRow("note hidden in a fresh window")
        << fresh << 12000 << 8000 << false << 700
        << layoutOf(6855, {0, 0, 12000, 6805}, {50, 150, 11900, 6580}, {-20000, 0, 0, 195},
                    {-20000, 0, 0, 700});
    QTest::newRow("larger window: note box ends 75 above the pane's bottom")
        << shown12000x8000 << 15000 << 10000 << true << 700
        << layoutOf(8855, {0, 0, 15000, 8805}, {50, 150, 14900, 7685}, {50, 7835, 14900, 195},
                    {50, 8030, 14900, 700});
    // The bar lands at 6805 - 75 - 2655 - 195 = 3880, which is 120 above the 4000 of the drag.
    QTest::newRow("note height 2655 from dragging the bar to 4000: bar at 3880")
        << shown12000x8000 << 12000 << 8000 << true << 2655
        << layoutOf(6855, {0, 0, 12000, 6805}, {50, 150, 11900, 3730}, {50, 3880, 11900, 195},
                    {50, 4075, 11900, 2655});
    // The text would be 805 - 150 - 700 - 195 - 75 = -315 high, so the old 5685 stays and the bar
    // and note are placed below it.
    QTest::newRow("window too small for the note height: text height kept, rest placed")
        << shown12000x8000 << 12000 << 2000 << true << 700
        << layoutOf(855, {0, 0, 12000, 805}, {50, 150, 11900, 5685}, {50, 5835, 11900, 195},
                    {50, 6030, 11900, 700});
    // The frames go to 1100 - 1145 = -45, which would make the pane -95 high.
    QTest::newRow("client lower than the bottom row: pane height kept")
        << shown12000x8000 << 12000 << 1100 << true << 700
        << layoutOf(-45, {0, 0, 12000, 6805}, {50, 150, 11900, 5685}, {50, 5835, 11900, 195},
                    {50, 6030, 11900, 700});
    // The boxes would be 80 - 100 = -20 wide, while the pane itself still takes the 80.
    QTest::newRow("client narrower than the margins: text, bar and note widths kept")
        << shown12000x8000 << 80 << 8000 << true << 700
        << layoutOf(6855, {0, 0, 80, 6805}, {50, 150, 11900, 5685}, {50, 5835, 11900, 195},
                    {50, 6030, 11900, 700});
    QTest::newRow("negative note height: note box height kept")
        << shown12000x8000 << 12000 << 8000 << true << -200 << shown12000x8000;
}

void MainFormLayoutTest::resize()
{
    QFETCH(MainFormLayout, current);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(bool, viewNote);
    QFETCH(int, noteHeight);
    QFETCH(MainFormLayout, expected);
    QCOMPARE(MainFormResize(current, width, height, viewNote, noteHeight), expected);
}

void MainFormLayoutTest::dragging_data()
{
    QTest::addColumn<int>("paneHeight");
    QTest::addColumn<double>("barTop");
    QTest::addColumn<int>("expected");

    QTest::newRow("bar at 4000 in a 6805 pane") << 6805 << 4000.0 << 2655;
    // 6805 - 150 - 4000.4 is 2654.6, and the row below gives 2655.4; both must come out as 2655.
    QTest::newRow("fraction rounded down") << 6805 << 4000.4 << 2655;
    QTest::newRow("fraction rounded up") << 6805 << 3999.6 << 2655;
    QTest::newRow("bar below the pane: negative") << 6805 << 7000.0 << -345;
    // 30000 - 150 + 10000 is 39850, more than a qint16 can hold, so the result must stop at the
    // limit instead of wrapping to a negative height.
    QTest::newRow("far beyond 16 bits held at the highest") << 30000 << -10000.0 << 32767;
    QTest::newRow("far below 16 bits held at the lowest") << 0 << 40000.0 << -32768;
}

void MainFormLayoutTest::dragging()
{
    QFETCH(int, paneHeight);
    QFETCH(double, barTop);
    QFETCH(int, expected);
    // The 150 equals txtMain.top in the layouts above. The cast gives both sides of QCOMPARE the
    // same type.
    QCOMPARE(int(noteHeightWhileDragging(paneHeight, 150, barTop)), expected);
}

void MainFormLayoutTest::release_data()
{
    QTest::addColumn<int>("noteHeight");
    QTest::addColumn<int>("paneHeight");
    QTest::addColumn<int>("expected");

    QTest::newRow("within bounds kept") << 2655 << 6805 << 2655;
    QTest::newRow("lowest kept") << 500 << 6805 << 500;
    QTest::newRow("below 500 raised") << 499 << 6805 << 500;
    QTest::newRow("negative raised to 500") << -345 << 6805 << 500;
    QTest::newRow("highest kept") << 6305 << 6805 << 6305;
    QTest::newRow("6500 lowered to pane less 500") << 6500 << 6805 << 6305;
    // The bounds cross here: the lower is 500 and the upper 800 - 500 = 300. The result 300 fixes
    // the order in which they are applied.
    QTest::newRow("pane under 1000: the upper bound wins") << 200 << 800 << 300;
    QTest::newRow("pane under 500: negative") << 700 << 300 << -200;
}

void MainFormLayoutTest::release()
{
    QFETCH(int, noteHeight);
    QFETCH(int, paneHeight);
    QFETCH(int, expected);
    QCOMPARE(int(noteHeightOnRelease(qint16(noteHeight), paneHeight)), expected);
}

QTEST_GUILESS_MAIN(MainFormLayoutTest)
#include "mainformlayout_test.moc"
