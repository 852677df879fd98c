// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up with a Jet book: asked first, imported on Yes and opened at its
// first page, never asked again; No ends the program with nothing changed.

#include "app/mainwindow.h"
#include "app/startup.h"

#include "platform/desktop/doubles/testplatform.h"
#include "platform/jet/jetreader.h"
#include "platform/desktop/textbox.h"

#include "tests/support/testfiles.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using platform::MessageAnswer;
using platform::MessageButtons;
using platform::MessageIcon;

using testsupport::checksum;

namespace {

// Runs the whole start-up through runVelmarin against a test platform, with a Jet file put where
// the program will look for its book. A test places the fixture, sets the answer to the coming
// question where it needs one, calls runAndClose, then compares the messages shown, the first page
// and the files on disk. The platform and the paths are made anew before each test, while the
// temporary folder is shared by them all.
QStringList entries(const QString& folder)
{
    // Hidden files count too, so a stray one fails the comparison, and sorting by name gives the
    // lists a fixed order.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

// What the reader saw once the main window was up.
struct FirstPage {
    QString caption;
    QString text;
};

} // namespace

class JetStartupTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void yes_importsOpensAtTheFirstPageAndIsNotAskedAgain();
    void no_endsWithStatusOneAndChangesNothing();
    void jetElsewhere_isImportedAndLeftWhereItIs();
    void unusableJet_isReportedBeforeAskingAndChangesNothing();

private:
    // Runs the program; once its main window shows, notes the first page
    // and closes the window.
    int runAndClose(FirstPage* page);
    // The source is a file name within the fixture folder, the target a full path whose folder
    // need not exist yet.
    void putJet(const QString& source, const QString& target);

    QTemporaryDir m_dir;
    QString m_userFolder;
    QString m_bookPath;
    std::unique_ptr<platform::TestPlatform> m_platform;
};

void JetStartupTest::init()
{
    QVERIFY(m_dir.isValid());
    // One test object serves all the tests, so m_dir is the same throughout. The counter gives
    // each test a root of its own, \"1\" for the first and \"2\" for the next, and no files carry
    // over.
    static int run = 0;
    const QString root = m_dir.filePath(QString::number(++run));
    m_platform = std::make_unique<platform::TestPlatform>();
    m_platform->setLocations({root + "/user", root + "/program", root + "/current"});
    QVERIFY(QDir().mkpath(root + "/current"));
    // The process itself must stand in the folder named as the current one above, since a test
    // finds it again through QDir::current().
    QVERIFY(QDir::setCurrent(root + "/current"));
    m_bookPath = m_platform->locations().map(QStringLiteral("c:\\morvak\\morvak.mdb"));
    m_userFolder = QFileInfo(m_bookPath).absolutePath();
}

void JetStartupTest::cleanup()
{
    m_platform.reset();
    // Steps out of the run's folder, because some systems refuse to remove a directory that is
    // still the current one when m_dir is cleaned up.
    QDir::setCurrent(QDir::tempPath());
}

void JetStartupTest::putJet(const QString& source, const QString& target)
{
    // QFile::copy makes no folders, so the target's folder has to be there first.
    QDir().mkpath(QFileInfo(target).absolutePath());
    // A failed check returns from this helper only; the calling test is marked as failed but still
    // runs on.
    QVERIFY(QFile::copy(QStringLiteral(VELMARIN_JET_FIXTURES "/") + source, target));
    // The copy takes over the permissions of its source, so a read-only fixture would otherwise
    // give a read-only book.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

int JetStartupTest::runAndClose(FirstPage* page)
{
    // The timer lives no longer than this run, so a run that ends before its
    // window opens leaves nothing behind for the next.
    QTimer watch;
    watch.setInterval(10);
    // The timeout can only arrive while an event loop runs inside runVelmarin, which blocks this
    // function until the program ends. Each tick looks for a visible main window and does nothing
    // until there is one.
    connect(&watch, &QTimer::timeout, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* window = qobject_cast<MainWindow*>(widget);
            if (window && window->isVisible()) {
                // A null page is passed by tests that expect the run to end before a window opens.
                if (page)
                    *page = {window->windowTitle(), window->txtMain().text()};
                // Stopped before closing, so that no later tick reads the page again from a window
                // on its way out.
                watch.stop();
                window->close();
                return;
            }
        }
    });
    watch.start();
    const int status = runVelmarin(*m_platform);
    // The program leaves its main window to the end of the process; the
    // test frees it, as the next run makes its own.
    QList<QPointer<MainWindow>> left;
    // The windows are gathered first and deleted afterwards, as deleting one could change the list
    // being walked. Should one go down with another, its QPointer turns null and the delete does
    // nothing.
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<MainWindow*>(widget))
            left.append(window);
    for (const QPointer<MainWindow>& window : left)
        delete window.data();
    return status;
}

void JetStartupTest::yes_importsOpensAtTheFirstPageAndIsNotAskedAgain()
{
    putJet("morvak-jet4.mdb", m_bookPath);
    const QByteArray jetBytes = checksum(m_bookPath);
    // The answer has to be set beforehand, since the question comes up while runAndClose is
    // blocking.
    m_platform->messageBox().answerNextQuestion(MessageAnswer::Yes);

    FirstPage page;
    QCOMPARE(runAndClose(&page), 0);

    const auto& shown = m_platform->messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[0].icon, MessageIcon::Question);
    QCOMPARE(shown[0].buttons, MessageButtons::YesNo);
    const QString native = QDir::toNativeSeparators(m_bookPath);
    // Both %1 markers are filled by the one arg call: the Jet file already lies at the user's
    // place, so the found path and the written path are the same.
    QCOMPARE(shown[0].text,
             QStringLiteral("The book found is a Microsoft Jet database:\r\n%1\r\n\r\n"
                            "It holds 6 sections and 3 notes. Velmarin can import the book with "
                            "every note into a book of its own, written to:\r\n%1\r\n\r\n"
                            "The Jet file is kept unchanged, renamed to morvak-jet.mdb; the new "
                            "book takes its name.\r\n\r\n"
                            "Import the book now?")
                 .arg(native));

    QVERIFY(page.text.startsWith("The first section opens the book.\r\nIts second line"));
    QVERIFY2(page.caption.contains("Part One"), qPrintable(page.caption));
    QVERIFY(!platform::isJetFile(m_bookPath));
    QCOMPARE(checksum(m_userFolder + "/morvak-jet.mdb"), jetBytes);
    // The hyphen sorts before the full stop, which puts morvak-jet.mdb first. Comparing the full
    // list also shows that the import leaves no working file behind.
    QCOMPARE(entries(m_userFolder), (QStringList{"morvak-jet.mdb", "morvak.mdb"}));

    // The next start opens the imported book without asking.
    const int before = m_platform->messageBox().shown().size();
    FirstPage again;
    // The same platform is used again, so its message list goes on from the first run and an
    // unchanged count means that nothing was asked.
    QCOMPARE(runAndClose(&again), 0);
    QCOMPARE(m_platform->messageBox().shown().size(), before);
    QCOMPARE(again.text, page.text);
    QCOMPARE(entries(m_userFolder), (QStringList{"morvak-jet.mdb", "morvak.mdb"}));
}

void JetStartupTest::no_endsWithStatusOneAndChangesNothing()
{
    putJet("morvak-jet4.mdb", m_bookPath);
    const QByteArray jetBytes = checksum(m_bookPath);
    m_platform->messageBox().answerNextQuestion(MessageAnswer::No);

    QCOMPARE(runAndClose(nullptr), 1);

    const auto& shown = m_platform->messageBox().shown();
    // The question comes first, then a notice that the book was not imported.
    QCOMPARE(shown.size(), 2);
    QCOMPARE(shown[0].icon, MessageIcon::Question);
    QCOMPARE(shown[1].title, QStringLiteral("Velmarin"));
    QCOMPARE(shown[1].buttons, MessageButtons::Ok);
    QVERIFY(shown[1].text.startsWith("The book was not imported"));
    QVERIFY(shown[1].text.contains(QDir::toNativeSeparators(m_bookPath)));
    QCOMPARE(checksum(m_bookPath), jetBytes);
    QCOMPARE(entries(m_userFolder), QStringList{"morvak.mdb"});
    QVERIFY(m_platform->settings().writes().isEmpty());
}

void JetStartupTest::jetElsewhere_isImportedAndLeftWhereItIs()
{
    // Found by the current directory row; the per-user place is still free.
    const QString jet = QDir::current().filePath("morvak.mdb");
    putJet("morvak-jet3.mdb", jet);
    const QByteArray jetBytes = checksum(jet);

    FirstPage page;
    QCOMPARE(runAndClose(&page), 0);

    const auto& shown = m_platform->messageBox().shown();
    QCOMPARE(shown.size(), 1);
    QVERIFY(shown[0].text.contains(QStringLiteral("written to:\r\n") +
                                   QDir::toNativeSeparators(m_bookPath)));
    QVERIFY(shown[0].text.contains("The Jet file is kept unchanged where it is."));
    QCOMPARE(checksum(jet), jetBytes);
    QCOMPARE(entries(QDir::currentPath()), QStringList{"morvak.mdb"});
    // The new book can take the plain name here, because the Jet file lies in another folder and
    // nothing has to be renamed.
    QCOMPARE(entries(m_userFolder), QStringList{"morvak.mdb"});
    QVERIFY(page.text.startsWith("The first section opens the book."));
}

void JetStartupTest::unusableJet_isReportedBeforeAskingAndChangesNothing()
{
    putJet("broken-duplicate-id.mdb", m_bookPath);
    const QByteArray jetBytes = checksum(m_bookPath);

    QCOMPARE(runAndClose(nullptr), 1);

    const auto& shown = m_platform->messageBox().shown();
    // A single message with the critical icon shows that the import question was never reached.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown[0].icon, MessageIcon::Critical);
    QCOMPARE(shown[0].text, QStringLiteral("Unable to import: %1\r\n\r\nTwo sections of tblMain "
                                           "have the ID 2.")
                                .arg(QDir::toNativeSeparators(m_bookPath)));
    QCOMPARE(checksum(m_bookPath), jetBytes);
    QCOMPARE(entries(m_userFolder), QStringList{"morvak.mdb"});
    QVERIFY(m_platform->settings().writes().isEmpty());
}

// The program opens real widgets, so this main has to create a full QApplication.
QTEST_MAIN(JetStartupTest)
#include "jetstartup_test.moc"
