// SPDX-License-Identifier: GPL-3.0-or-later
#include "readingview.h"

#include "tests/support/bookfixture.h"

#include <QAccessible>
#include <QImage>
#include <QTemporaryDir>
#include <QToolButton>

// The data control's record buttons, as a reader sees and hears them.
class DataControlTest : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each test function and again before each data row, so a click in one
    // row cannot affect the section another row starts from.
    void init();

    void recordButton_isNamedAndMoves_data();
    void recordButton_isNamedAndMoves();
    void recordButtons_drawTheirArrowsWithoutText();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

namespace {

// Searches the control's whole child tree by object name and gives null when no tool button has
// that name.
QToolButton* recordButton(QWidget& control, const QString& name)
{
    return control.findChild<QToolButton*>(name);
}

// The new image holds undefined pixels. render() draws the window background first by default,
// which fills them before the button is painted.
QImage rendered(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_RGB32);
    widget->render(&image);
    return image;
}

// The dark pixels of a button: its arrow and bar, without the bevel.
QImage ink(QWidget* widget)
{
    // Grayscale8 has one byte per pixel, so line[x] is pixel x. Reducing it to 0 or 255 at 128
    // makes lighter shading drop out of the comparisons.
    QImage image = rendered(widget).convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x] = line[x] < 128 ? 0 : 255;
    }
    return image;
}

} // namespace

void DataControlTest::init()
{
    QVERIFY(m_dir.isValid());
    m_path = m_dir.filePath(QStringLiteral("morvak.mdb"));
    QList<testsupport::Row> rows;
    // Five sections with ids 1 to 5 on pages 4 to 8.
    for (int id = 1; id <= 5; ++id)
        rows.append({id, QStringLiteral("section %1").arg(id), 3 + id, QStringLiteral("Part"), {}});
    testsupport::writeBook(m_path, rows);
}

void DataControlTest::recordButton_isNamedAndMoves_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<qint64>("idAfterClick"); // from section 3
    // Starting in the middle, at 3 of 5, gives the four buttons four different results, 1, 2, 4
    // and 5, so a button wired to the wrong move fails.
    QTest::newRow("first") << "cmdFirstRecord"
                           << "First record" << qint64(1);
    QTest::newRow("previous") << "cmdPreviousRecord"
                              << "Previous record" << qint64(2);
    QTest::newRow("next") << "cmdNextRecord"
                          << "Next record" << qint64(4);
    QTest::newRow("last") << "cmdLastRecord"
                          << "Last record" << qint64(5);
}

void DataControlTest::recordButton_isNamedAndMoves()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(qint64, idAfterClick);

    ReadingView view(1);
    QVERIFY(view.open(m_path));
    QToolButton* button = recordButton(view.datMain, name);
    QVERIFY(button);
    QCOMPARE(button->toolTip(), caption);
    // The tooltip serves the eye and the accessible name serves a screen reader. They are separate
    // properties, so both are compared.
    QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Name), caption);
    // No glyph that a font may lack.
    QVERIFY(button->text().isEmpty());

    QVERIFY(view.records().setBookmark(3));
    button->click();
    QCOMPARE(view.records().id(), idAfterClick);
}

void DataControlTest::recordButtons_drawTheirArrowsWithoutText()
{
    ReadingView view(1);
    view.datMain.resize(186, 20);
    view.window.resize(200, 40);
    view.window.show();
    // The geometry read below is only dependable once the window has been shown and its layout has
    // settled.
    QVERIFY(QTest::qWaitForWindowExposed(&view.window));

    QToolButton* first = recordButton(view.datMain, QStringLiteral("cmdFirstRecord"));
    QToolButton* previous = recordButton(view.datMain, QStringLiteral("cmdPreviousRecord"));
    QToolButton* next = recordButton(view.datMain, QStringLiteral("cmdNextRecord"));
    QToolButton* last = recordButton(view.datMain, QStringLiteral("cmdLastRecord"));

    // A bare button of the same size shows what an empty one looks like.
    QToolButton bare(&view.datMain);
    // Images of different sizes also compare unequal, so without the matching size the check below
    // could pass for a button with no arrow.
    bare.setGeometry(previous->geometry());
    const QImage blank = ink(&bare);
    for (QToolButton* button : {first, previous, next, last})
        QVERIFY2(ink(button) != blank, qPrintable(button->objectName()));

    // Next is Previous turned round, and the end buttons add their bar.
    QCOMPARE(ink(next).mirrored(true, false), ink(previous));
    // The first argument of mirrored() flips left to right, and the match is exact to the pixel.
    QCOMPARE(ink(last).mirrored(true, false), ink(first));
    // Without this, end buttons that lacked their bar would still pass the two mirror checks.
    QVERIFY(ink(first) != ink(previous));
}

QTEST_MAIN(DataControlTest)
#include "datacontrol_test.moc"
