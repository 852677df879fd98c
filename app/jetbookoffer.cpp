// SPDX-License-Identifier: GPL-3.0-or-later
#include "jetbookoffer.h"

#include "app/bookfinder.h"
#include "core/apptitle.h"
#include "core/messages.h"

#include "platform/jet/bookimport.h"
#include "platform/jet/jetreader.h"
#include "platform/desktop/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProgressDialog>

namespace {

// Zero takes the singular form: 0 notes reads "no note", 1 reads "1 note" and 3 reads "3 notes".
QString counted(qint64 number, const QString& one, const QString& many)
{
    if (number == 0)
        return QStringLiteral("no ") + one;
    return QString::number(number) + QLatin1Char(' ') + (number == 1 ? one : many);
}

QString importQuestion(const QString& jetPath, const platform::JetBookCount& count,
                       const QString& bookPath)
{
    // A Jet file already at the book place has to give up its name to the new book, so the
    // question must speak of a renaming. Only jetPath is made absolute here; bookPath has to be
    // absolute already for the two texts to match.
    const bool atBookPlace = QFileInfo(jetPath).absoluteFilePath() == bookPath;
    const QString kept =
        atBookPlace ? QStringLiteral("The Jet file is kept unchanged, renamed to %1; the new "
                                     "book takes its name.")
                          .arg(QFileInfo(platform::jetKeepName(bookPath)).fileName())
                    : QStringLiteral("The Jet file is kept unchanged where it is.");
    // The four texts go in through one call of arg, which fills the places in a single pass, so a
    // "%3" inside a path is not taken for a place to fill.
    return QStringLiteral("The book found is a Microsoft Jet database:\r\n%1\r\n\r\n"
                          "It holds %2. Velmarin can import the book with every note into a "
                          "book of its own, written to:\r\n%3\r\n\r\n%4\r\n\r\n"
                          "Import the book now?")
        .arg(QDir::toNativeSeparators(jetPath), sectionsAndNotes(count),
             QDir::toNativeSeparators(bookPath), kept);
}

QString notImportedMessage(const QString& jetPath)
{
    return QStringLiteral("The book was not imported, and Velmarin cannot read a Jet database "
                          "as it is:\r\n%1\r\n\r\nStart Velmarin again to import it.")
        .arg(QDir::toNativeSeparators(jetPath));
}

QString importFailedMessage(const platform::BookOpenError& error)
{
    return QStringLiteral("Unable to import: ") + error.message();
}

// False stands for a failed import and for one stopped by Cancel or by `ending`; the caller asks
// `ending` again to tell whether to show a message.
bool importWithProgress(const QString& jetPath, const QString& bookPath,
                        platform::BookOpenError* error, const std::function<bool()>& ending)
{
    // With minimum and maximum both 0 the bar only shows that work goes on, until the first report
    // sets a real maximum.
    QProgressDialog progress(
        QStringLiteral("Importing the book from %1").arg(QDir::toNativeSeparators(jetPath)),
        QStringLiteral("Cancel"), 0, 0);
    progress.setObjectName(QStringLiteral("dlgImport"));
    progress.setWindowTitle(AppTitle);
    progress.setAccessibleName(QStringLiteral("Importing the book"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    // Left on, these two would reset and hide the dialog at a report where done equals total,
    // though the import may still be running.
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    return platform::importJetBook(jetPath, bookPath, nullptr, error,
                                   [&](qint64 done, qint64 total) {
                                       // The maximum is set before the value, and never below it,
                                       // because the bar ignores a value out of its range: done 40
                                       // with total 0 gives a maximum of 40.
                                       progress.setMaximum(int(qMax(done, total)));
                                       progress.setValue(int(done));
                                       // Before the dialog shows, only this lets
                                       // a termination signal be seen.
                                       QCoreApplication::processEvents(
                                           QEventLoop::ExcludeUserInputEvents);
                                       return !progress.wasCanceled() && !ending();
                                   });
}

} // namespace

QString sectionsAndNotes(const platform::JetBookCount& count)
{
    return counted(count.sections, QStringLiteral("section"), QStringLiteral("sections")) +
           QStringLiteral(" and ") +
           counted(count.notes, QStringLiteral("note"), QStringLiteral("notes"));
}

bool offerJetImport(platform::Platform& platform, const std::function<bool()>& ending)
{
    const QString bookPlace = bookPlaces(platform.locations()).constFirst();
    // Done before the search, so leftovers go even when the book found is no Jet file. An empty
    // place means there is no per-user folder to look in.
    if (!bookPlace.isEmpty())
        platform::removeStaleImports(QFileInfo(bookPlace).absolutePath());
    const QString found = findBook(platform.locations());
    // Finding no book also lets start-up go on: MainWindow::Form_Load reports that case itself.
    if (found.isEmpty() || !platform::isJetFile(found))
        return true;
    platform::MessageBox& box = platform.messageBox();
    const QString& bookPath = bookPlace;

    platform::JetBookCount count;
    platform::BookOpenError error;
    if (bookPath.isEmpty())
        error = {QDir::toNativeSeparators(found),
                 QStringLiteral("There is no per-user folder to import the book into.")};
    else if (platform::countJetBook(found, &count, &error)) {
        // `ending` is asked before the question, so that none is put to a reader once the program
        // is ending, and again after it, because a No may come from the signal putting the
        // question away.
        if (ending() || !askYesNo(box, nullptr, importQuestion(found, count, bookPath))) {
            if (!ending())
                showMessage(box, nullptr, notImportedMessage(found));
            return false;
        }
        if (importWithProgress(found, bookPath, &error, ending))
            return true;
    }
    // An import stopped by a signal comes here as a failure too, and must end without a message.
    if (ending())
        return false;
    showMessage(box, nullptr, importFailedMessage(error), platform::MessageIcon::Critical);
    return false;
}
