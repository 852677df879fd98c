// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/platform.h"

#include "tests/support/modaldialog.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMessageBox>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace platform;

namespace {

using testsupport::whenModalUp;

// A while after a dialog was answered, closes every modal window still up
// (a question the dialog asked, then the dialog itself), and tells whether
// there was one.
void closeLeftoverModals(bool* found)
{
    // The timer fires inside the event loop of whichever dialog is up, so it works while the
    // caller is blocked in that dialog. It starts again only after closing something, and the
    // chain ends at the first round that finds no modal window. The flag behind found must live
    // until that last round.
    QTimer::singleShot(300, [found] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            *found = true;
            // Closing a question hands control back to the dialog that asked it, which is then the
            // active modal window for the next round.
            modal->close();
            closeLeftoverModals(found);
        }
    });
}

} // namespace

// Makes the enums usable as column types of the QTest tables. The macro has to stand at global
// scope, hence the qualified names.
Q_DECLARE_METATYPE(platform::MessageIcon)
Q_DECLARE_METATYPE(platform::MessageButtons)
Q_DECLARE_METATYPE(platform::MessageAnswer)

class QtPlatformTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void messageBox_showsAndAnswers_data();
    void messageBox_showsAndAnswers();
    void saveFileName_existingFile_returnedWithoutAsking();
    void saveFileName_cancelled_givesNothing();
    void chooseColor_packsRedGreenBlue();
    void chooseColor_cancelled_givesNothing();
    void chooseFont_offersInitialAndGivesChoice();
    void choosePrinter_offersCopiesAndGivesTheChoice();
    void choosePrinter_cancelled_givesNothing();
    void printText_intoFile_givesPagesOfTextWithinTheChosenPaper();
    void dialogUp_windowClosedOrDeleted_endsItAndGoesAfter_data();
    void dialogUp_windowClosedOrDeleted_endsItAndGoesAfter();
    void busyPointer_repeatedCalls_doNotStack();
    void screenSize_isInTwipsAtLogicalDpi();
    void clipboard_clearThenSetPlainText();

private:
    // One platform serves all the tests, so a test that changes something application-wide, such
    // as the pointer, has to put it back.
    std::unique_ptr<Platform> m_platform;
    // Holds the files the tests write and is removed with the test object.
    QTemporaryDir m_dir;
};

// QTest calls this once before the first test; if a check fails here, none of the tests run.
void QtPlatformTest::initTestCase()
{
    // Sends the standard writable locations to test folders, away from the user's own. It comes
    // before the platform is created, so nothing is looked up under the real paths first.
    QStandardPaths::setTestModeEnabled(true);
    QVERIFY(m_dir.isValid());
    m_platform = createQtPlatform();
}

void QtPlatformTest::messageBox_showsAndAnswers_data()
{
    QTest::addColumn<MessageIcon>("icon");
    QTest::addColumn<MessageButtons>("buttons");
    QTest::addColumn<int>("press"); // a QMessageBox::StandardButton, or 0 for Escape
    // The Qt side is kept as plain int, since buttons are a combination of flags and the icon is
    // compared as a number.
    QTest::addColumn<int>("qtIcon");
    QTest::addColumn<int>("qtButtons");
    QTest::addColumn<MessageAnswer>("answer");

    const int yesNo = QMessageBox::Yes | QMessageBox::No;
    QTest::newRow("notice") << MessageIcon::Information << MessageButtons::Ok
                            << int(QMessageBox::Ok) << int(QMessageBox::Information)
                            << int(QMessageBox::Ok) << MessageAnswer::Ok;
    QTest::newRow("question answered yes")
        << MessageIcon::Question << MessageButtons::YesNo << int(QMessageBox::Yes)
        << int(QMessageBox::Question) << yesNo << MessageAnswer::Yes;
    QTest::newRow("question answered no")
        << MessageIcon::Question << MessageButtons::YesNo << int(QMessageBox::No)
        << int(QMessageBox::Question) << yesNo << MessageAnswer::No;
    // Escape on a question has to come back as No, the same as pressing No.
    QTest::newRow("question escaped") << MessageIcon::Question << MessageButtons::YesNo << 0
                                      << int(QMessageBox::Question) << yesNo << MessageAnswer::No;
    QTest::newRow("exclamation") << MessageIcon::Exclamation << MessageButtons::Ok
                                 << int(QMessageBox::Ok) << int(QMessageBox::Warning)
                                 << int(QMessageBox::Ok) << MessageAnswer::Ok;
    // With Ok as the only button, Escape counts as Ok, so the caller never has to deal with a
    // third outcome.
    QTest::newRow("critical") << MessageIcon::Critical << MessageButtons::Ok << 0
                              << int(QMessageBox::Critical) << int(QMessageBox::Ok)
                              << MessageAnswer::Ok;
    QTest::newRow("error report without icon")
        << MessageIcon::None << MessageButtons::Ok << int(QMessageBox::Ok)
        << int(QMessageBox::NoIcon) << int(QMessageBox::Ok) << MessageAnswer::Ok;
}

// The handler is handed to whenModalUp first, because show() returns only once the box is
// answered. It reads the box and then answers it; the comparisons follow after show() has
// returned.
void QtPlatformTest::messageBox_showsAndAnswers()
{
    QFETCH(MessageIcon, icon);
    QFETCH(MessageButtons, buttons);
    QFETCH(int, press);
    QFETCH(int, qtIcon);
    QFETCH(int, qtButtons);
    QFETCH(MessageAnswer, answer);

    QString title, text;
    int shownIcon = -1, shownButtons = -1;
    whenModalUp([&](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        QVERIFY(box);
        // Copied out while the box is up, since the box need not exist any more once show() has
        // returned.
        title = box->windowTitle();
        text = box->text();
        shownIcon = box->icon();
        shownButtons = int(box->standardButtons());
        // 0 is QMessageBox::NoButton, so it cannot be mistaken for a real button.
        if (press == 0)
            QTest::keyClick(box, Qt::Key_Escape);
        else
            box->button(QMessageBox::StandardButton(press))->click();
    });

    // Carriage returns and angle brackets are part of the message and have to reach the box
    // unchanged.
    const QString message = QStringLiteral("File Exists. Overwrite it?\r\n\r\n<b>as typed</b>");
    QCOMPARE(
        m_platform->messageBox().show(nullptr, QStringLiteral("Velmarin"), message, icon, buttons),
        answer);
    QCOMPARE(title, QStringLiteral("Velmarin"));
    QCOMPARE(text, message);
    QCOMPARE(shownIcon, qtIcon);
    QCOMPARE(shownButtons, qtButtons);
}

void QtPlatformTest::saveFileName_existingFile_returnedWithoutAsking()
{
    // The file has to be on disk before the dialog opens, or there would be nothing to ask about.
    // It may be empty.
    const QString existing = m_dir.filePath(QStringLiteral("page.txt"));
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    QString title, folder;
    QStringList filters;
    bool askedAgain = false;
    whenModalUp([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        title = dialog->windowTitle();
        folder = dialog->directory().absolutePath();
        filters = dialog->nameFilters();
        dialog->selectFile(existing);
        // Armed before accept(): a question about replacing the file would run its own loop inside
        // accept(), which could then return only after the timer has closed the question.
        closeLeftoverModals(&askedAgain);
        static_cast<QDialog*>(dialog)->accept(); // QFileDialog hides its own accept()
    });

    const SaveFileRequest request{QStringLiteral("Save current page as text"), m_dir.path(),
                                  QStringLiteral("Text File (*.txt)")};
    const std::optional<QString> name = m_platform->dialogs().saveFileName(nullptr, request);
    // Longer than the 300 ms of the timer, so askedAgain is settled before it is checked and no
    // timer is left holding a pointer to this local.
    QTest::qWait(400);
    QCOMPARE(name, std::optional<QString>(existing));
    QVERIFY2(!askedAgain, "the dialog asked about replacing the file");
    QCOMPARE(title, request.title);
    // Both sides go through QDir, so a difference in spelling of the same folder does not count.
    QCOMPARE(folder, QDir(m_dir.path()).absolutePath());
    QCOMPARE(filters, QStringList{request.filter});
}

void QtPlatformTest::saveFileName_cancelled_givesNothing()
{
    // reject() is what Cancel and Escape lead to. The empty filter in the request must not get in
    // the way either.
    whenModalUp([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QCOMPARE(
        m_platform->dialogs().saveFileName(nullptr, {QStringLiteral("Save"), m_dir.path(), {}}),
        std::nullopt);
}

void QtPlatformTest::chooseColor_packsRedGreenBlue()
{
    QColor offered;
    whenModalUp([&](QWidget* modal) {
        auto* dialog = qobject_cast<QColorDialog*>(modal);
        QVERIFY(dialog);
        offered = dialog->currentColor();
        dialog->setCurrentColor(QColor(1, 2, 3));
        dialog->accept();
    });

    // Red is the lowest byte, then green, then blue. 16711680 is 255 * 65536, so the dialog must
    // open on pure blue; the choice 1, 2, 3 comes back as 1 + 512 + 196608 = 197121.
    QCOMPARE(m_platform->dialogs().chooseColor(nullptr, 16711680),
             std::optional<qint32>(1 + 2 * 256 + 3 * 65536));
    QCOMPARE(offered, QColor(0, 0, 255));
}

void QtPlatformTest::chooseColor_cancelled_givesNothing()
{
    whenModalUp([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    // Cancelling must not hand back the initial colour 255, which would look like a choice of red.
    QCOMPARE(m_platform->dialogs().chooseColor(nullptr, 255), std::nullopt);
}

void QtPlatformTest::chooseFont_offersInitialAndGivesChoice()
{
    QFont offered;
    QFont picked;
    whenModalUp([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFontDialog*>(modal);
        QVERIFY(dialog);
        offered = dialog->currentFont();
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSize(17);
        font.setItalic(true);
        dialog->setCurrentFont(font);
        // Read back because the dialog may settle on another family or weight, depending on the
        // fonts installed. The comparison below takes those two from here, while size 17 and
        // italic are demanded as set.
        picked = dialog->currentFont();
        dialog->accept();
    });

    // The members are family, size in points, bold and italic, in that order.
    const std::optional<FontChoice> choice = m_platform->dialogs().chooseFont(
        nullptr, {QStringLiteral("Liberation Serif"), 14, true, false});
    QVERIFY(choice);
    QCOMPARE(offered.pointSizeF(), 14.0);
    QVERIFY(offered.bold());
    QVERIFY(!offered.italic());
    QCOMPARE(*choice, (FontChoice{picked.family(), 17, picked.bold(), true}));
}

// The number of copies has to make the round trip: 3 goes in, is seen on the dialog's printer and
// comes back in the choice. Collation and paper are changed while the dialog is up, to show that
// the result is read after accepting.
void QtPlatformTest::choosePrinter_offersCopiesAndGivesTheChoice()
{
    int offeredCopies = 0;
    whenModalUp([&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        QVERIFY(dialog);
        offeredCopies = dialog->printer()->copyCount();
        // What the reader would set under Options and Properties.
        for (QCheckBox* box : dialog->findChildren<QCheckBox*>())
            if (box->text() == QLatin1String("Collate"))
                box->setChecked(false);
        dialog->printer()->setPageSize(QPageSize(QPageSize::A5));
        dialog->accept();
    });

    const std::optional<PrintChoice> choice = m_platform->dialogs().choosePrinter(nullptr, 3);
    QCOMPARE(offeredCopies, 3);
    QVERIFY(choice);
    QCOMPARE(choice->copies, 3);
    QVERIFY(!choice->collate);
    QCOMPARE(choice->paper.id(), QPageSize::A5);
}

void QtPlatformTest::choosePrinter_cancelled_givesNothing()
{
    whenModalUp([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
    QCOMPARE(m_platform->dialogs().choosePrinter(nullptr, 1), std::nullopt);
}

// Prints two sheets to a PDF file, has pdftotext list the words with their places, and rebuilds
// from that one string of words for each page. This checks order, page breaks, shrinking and paper
// size without looking at pixels.
void QtPlatformTest::printText_intoFile_givesPagesOfTextWithinTheChosenPaper()
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    QVERIFY2(!pdftotext.isEmpty(), "pdftotext is missing: tools/setup.sh installs poppler-utils");
    // A sheet of 20 x 20 inches, larger than any paper: it is shrunk to fit,
    // so the word in its far corner is still on the page.
    PrintedText text{{28800, 28800}, QFont(QStringLiteral("Arial"), 12), {}};
    // At 1440 units to the inch, "Corner" stands at 1350 by 1425 points, far outside an A5 page of
    // about 420 by 595. It can be on the page only if the sheet was scaled.
    text.sheets.append(
        {{{QStringLiteral("Top"), {100, 300}}, {QStringLiteral("Corner"), {27000, 28500}}}});
    // Placed where "Top" stands on the first sheet, so the two are told apart by their page and
    // not by their position.
    text.sheets.append({{{QStringLiteral("Second"), {100, 300}}}});
    const QString output = m_dir.filePath(QStringLiteral("sheets.pdf"));

    // An empty printer name, one copy and the path of the file to print into.
    PrintChoice choice{{}, 1, output};
    choice.paper = QPageSize(QPageSize::A5);
    QString error;
    QVERIFY(m_platform->printer().printText(text, choice, &error));
    QVERIFY(error.isEmpty());

    // pdftotext -bbox lists each page with its size and each word with its
    // box, in points.
    QProcess process;
    // The last argument sends the listing to standard output, where it is read below.
    process.start(pdftotext, {QStringLiteral("-bbox"), output, QStringLiteral("-")});
    // False also when the program could not be started, so an empty listing is not taken for a
    // result.
    QVERIFY(process.waitForFinished(60000));
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    const QRegularExpression page(QStringLiteral("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\""));
    // Groups 1 to 4 are the edges of the box, group 5 is the word itself.
    const QRegularExpression word(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" "
                                                 "xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">(\\w+)<"));
    QStringList pages;
    QSizeF paper;
    // The listing names a page before its words, so paper holds the size of the page the current
    // word is on.
    for (const QString& line : html.split(u'\n')) {
        if (const auto m = page.match(line); m.hasMatch()) {
            pages.append(QString());
            paper = {m.captured(1).toDouble(), m.captured(2).toDouble()};
        } else if (const auto w = word.match(line); w.hasMatch()) {
            // Guards last(), which must not be called on an empty list.
            QVERIFY(!pages.isEmpty());
            // A blank follows each word, which is why the expected strings end in one.
            pages.last() += w.captured(5) + u' ';
            // Only the right and bottom edges are compared, those being the sides an unscaled
            // sheet would run over.
            QVERIFY2(w.captured(3).toDouble() <= paper.width() &&
                         w.captured(4).toDouble() <= paper.height(),
                     qPrintable(line));
        }
    }
    QCOMPARE(pages, (QStringList{"Top Corner ", "Second "}));
    // Compared in whole points, as the sizes in the file may carry fractions.
    QCOMPARE(paper.toSize(), QPageSize(QPageSize::A5).size(QPageSize::Point).toSize());
}

void QtPlatformTest::dialogUp_windowClosedOrDeleted_endsItAndGoesAfter_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<bool>("closeOwner"); // the window the opener's window belongs to
    QTest::addColumn<bool>("deleteLater"); // else closed
    // Six dialogs, two windows and two ways to end them make 24 rows. "notice" and "question" both
    // go to the message box and differ in their buttons.
    for (const char* dialog : {"font", "colour", "save", "print", "notice", "question"})
        for (const bool closeOwner : {false, true})
            for (const bool deleteLater : {false, true})
                QTest::addRow("%s, %s %s", dialog, deleteLater ? "deleting" : "closing",
                              closeOwner ? "the owner" : "its window")
                    << QString::fromLatin1(dialog) << closeOwner << deleteLater;
}

// A handler opens a dialog; while it is up its window, or the window that
// window belongs to, is closed (a screen reader's press on its Cancel) or
// deleted. The dialog ends as cancelled, the handler goes on with its
// window, and the window goes once the handler has returned.
void QtPlatformTest::dialogUp_windowClosedOrDeleted_endsItAndGoesAfter()
{
    QFETCH(QString, dialog);
    QFETCH(bool, closeOwner);
    QFETCH(bool, deleteLater);

    // The guarded pointers turn null when their widget is destroyed, which is how the test sees
    // the moment each window goes.
    QPointer<QWidget> owner = new QWidget;
    // With this attribute close() also deletes, so closing and deleting must both end with the
    // window gone.
    owner->setAttribute(Qt::WA_DeleteOnClose);
    owner->show();
    QPointer<QDialog> window = new QDialog(owner);
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The dialogs are given a button inside the window, not the window itself, so the windows to
    // keep alive have to be found from a child widget.
    QWidget* opener = new QPushButton(window);
    // If it is the owner, the window goes with it as its child.
    QPointer<QWidget> gone = closeOwner ? static_cast<QWidget*>(owner) : window.data();

    bool wasUp = false;
    // The dialog itself is not touched here; it has to end because the window under it is going.
    whenModalUp([&](QWidget*) {
        wasUp = true;
        if (deleteLater)
            gone->deleteLater();
        else
            gone->close();
    });
    CommonDialogs& dialogs = m_platform->dialogs();
    // Starts as true, so only a dialog that reports no choice can turn it false.
    bool chosen = true;
    if (dialog == QLatin1String("font"))
        chosen = dialogs.chooseFont(opener, {QStringLiteral("Liberation Serif"), 12, false, false})
                     .has_value();
    else if (dialog == QLatin1String("colour"))
        chosen = dialogs.chooseColor(opener, 255).has_value();
    else if (dialog == QLatin1String("save"))
        chosen =
            dialogs.saveFileName(opener, {QStringLiteral("Save"), m_dir.path(), {}}).has_value();
    else if (dialog == QLatin1String("print"))
        chosen = dialogs.choosePrinter(opener, 1).has_value();
    else
        chosen = m_platform->messageBox().show(opener, QStringLiteral("Velmarin"),
                                               QStringLiteral("Text"), MessageIcon::Information,
                                               dialog == QLatin1String("question")
                                                   ? MessageButtons::YesNo
                                                   : MessageButtons::Ok) == MessageAnswer::Yes;

    QVERIFY(wasUp);
    // An ended question must not come back as Yes. A notice has no Yes to give, so its rows rest
    // on the other checks.
    QVERIFY(!chosen);
    // The dialog must be down by the time the call returns, not merely cut loose from its caller.
    QVERIFY(!QApplication::activeModalWidget());
    // The handler still has its window and the window it belongs to.
    QVERIFY(window);
    QVERIFY(owner);
    // Lets events run until the window is gone, as they would after the handler has returned. The
    // checks before this line run no event loop, so they see the state the handler would see.
    QTRY_VERIFY(!gone);
    QVERIFY(!window);
    // When only the window was closed, the owner is still there and has to be freed. Otherwise the
    // pointer is null and delete does nothing.
    delete owner;
}

// Qt keeps override cursors on a stack shared by the whole application. If two calls with true
// pushed two entries, a single false would leave the wait cursor showing.
void QtPlatformTest::busyPointer_repeatedCalls_doNotStack()
{
    Desktop& desktop = m_platform->desktop();
    desktop.setBusyPointer(true);
    desktop.setBusyPointer(true);
    QVERIFY(QGuiApplication::overrideCursor());
    QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);

    desktop.setBusyPointer(false);
    QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    desktop.setBusyPointer(false); // no pointer of someone else's is taken away
    // Stands for a pointer set by other code. As the desktop has none of its own up, the next call
    // must leave this one on the stack.
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    desktop.setBusyPointer(false);
    QVERIFY(QGuiApplication::overrideCursor());
    // Takes the cross off again, so the stack is empty for the tests that follow.
    QGuiApplication::restoreOverrideCursor();
}

// A twip is 1/1440 inch, so 1920 pixels at 96 dots per inch are 28800 twips. Each axis uses its
// own resolution.
void QtPlatformTest::screenSize_isInTwipsAtLogicalDpi()
{
    // The usable part: a panel must never cover a window placed on it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect usable = screen->availableGeometry();
    QCOMPARE(m_platform->desktop().screenWidthTwips(),
             qRound(usable.width() * 1440 / screen->logicalDotsPerInchX()));
    QCOMPARE(m_platform->desktop().screenHeightTwips(),
             qRound(usable.height() * 1440 / screen->logicalDotsPerInchY()));
    // The usable part need not start at 0, 0: a panel 30 pixels high along the top at 96 dots per
    // inch moves the origin down by 450 twips.
    QCOMPARE(m_platform->desktop().screenOriginTwips(),
             QPoint(qRound(usable.x() * 1440 / screen->logicalDotsPerInchX()),
                    qRound(usable.y() * 1440 / screen->logicalDotsPerInchY())));
}

void QtPlatformTest::clipboard_clearThenSetPlainText()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    // Puts something there first, so that clearing has a visible effect.
    clipboard->setText(QStringLiteral("before"));
    m_platform->desktop().clearClipboard();
    QCOMPARE(clipboard->text(), QString());

    m_platform->desktop().setClipboardText(QStringLiteral("Alpha\r\nBeta"));
    // The line break must stay a carriage return and line feed, not be shortened to a line feed.
    QCOMPARE(clipboard->text(), QStringLiteral("Alpha\r\nBeta"));
    // Plain text has to be the only format on offer, so a program that prefers rich text finds
    // none to paste.
    QCOMPARE(clipboard->mimeData()->formats(), QStringList{QStringLiteral("text/plain")});
}

QTEST_MAIN(QtPlatformTest)
#include "qtplatform_test.moc"
