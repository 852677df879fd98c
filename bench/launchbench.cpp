// SPDX-License-Identifier: GPL-3.0-or-later
#include "launchbench.h"

#include "enginebench.h"
#include "ratiosummary.h"

#include "app/mainwindow.h"
#include "app/startup.h"
#include "platform/book/recordset.h"
#include "platform/book/sqlite.h"
#include "platform/desktop/platform.h"
#include "reading/caption.h"
#include "reading/datacontrol.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Parent and child read the same monotonic clock, which the processes of one machine share, so the
// child can subtract a reading taken by the parent. Setting the wall clock does not move it. A
// reading of 12 s and 500 ns gives 12000000500.
qint64 nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The peak resident memory of this process image. (getrusage's figure is
// carried over from the parent across exec, so it would be the bench's.)
long peakRssKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        // A line such as "VmHWM:   51234 kB" loses its first six characters and the blanks, and
        // the part before the next blank gives 51234.
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return 0;
}

// What a child reports: times from its spawn, in ns; its peak memory with
// the whole book read; when it began to close.
struct ChildReport {
    // paint counts from the spawn and find is a length of time of its own, while closeStart and
    // exited are plain clock readings. The parent fills in exited; the rest comes from the child's
    // line.
    qint64 paint = 0;
    qint64 find = 0;
    long rssKb = 0;
    qint64 closeStart = 0;
    qint64 exited = 0;
};

// The bench as built with every symbol bound at load (-z now, as the Debian
// package links the program), beside this one, bound lazily.
const std::string BindNowProgram = VELMARIN_BENCH_BINDNOW;

// Runs `<program> --child <mode> <now>` with the extra environment; the
// program is this bench unless named.
bool launch(const char* mode, const std::vector<std::string>& extraEnvironment,
            ChildReport& report, const std::string& program = {})
{
    std::vector<std::string> environment(extraEnvironment);
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : environment)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    int out[2];
    if (pipe(out) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string self =
        program.empty() ? QCoreApplication::applicationFilePath().toStdString() : program;
    const qint64 start = nowNs();
    const std::string startText = std::to_string(start);
    const char* args[] = {self.c_str(), "--child", mode, startText.c_str(), nullptr};
    pid_t pid = 0;
    const int failed = posix_spawn(&pid, self.c_str(), &actions, nullptr,
                                   const_cast<char**>(args), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    int status = 0;
    const bool ended = !failed && waitpid(pid, &status, 0) == pid;
    report.exited = nowNs();
    char text[256] = {};
    const ssize_t got = read(out[0], text, sizeof text - 1);
    close(out[0]);
    if (!ended || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || got <= 0)
        return false;
    long long paint = 0, find = 0, closeStart = 0;
    if (std::sscanf(text, "%lld %lld %ld %lld", &paint, &find, &report.rssKb, &closeStart) != 4)
        return false;
    report.paint = paint;
    report.find = find;
    report.closeStart = closeStart;
    return true;
}

void launchBenchmark(benchmark::State& state, const char* mode,
                     const std::vector<std::string>& environment, const std::string& program)
{
    ChildReport report;
    for (auto _ : state) {
        if (!launch(mode, environment, report, program)) {
            state.SkipWithError("the launch failed");
            break;
        }
        state.SetIterationTime(double(report.paint) * 1e-9);
    }
    state.counters["find_ms"] = double(report.find) * 1e-6;
    state.counters["rss_kb"] = double(report.rssKb);
    state.counters["close_ms"] = double(report.exited - report.closeStart) * 1e-6;
}

std::string name(const char* what, const QString& label)
{
    return std::string(what) + "/" + label.toStdString();
}

// Watches for the first paint of the window named frmMain, then lets `after`
// run once the event loop is free again.
class FirstPaint : public QObject {
public:
    FirstPaint(qint64 spawned, std::function<void(QWidget*, qint64)> after)
        : m_spawned(spawned)
        , m_after(std::move(after))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter sits on the application and sees the events of many objects, so the flag
        // keeps it to one report. A paint of a child widget counts too, as the name is asked of
        // its top-level window.
        if (!m_seen && event->type() == QEvent::Paint) {
            auto* widget = qobject_cast<QWidget*>(watched);
            if (widget && widget->window()->objectName() == QLatin1String("frmMain")) {
                m_seen = true;
                const qint64 paint = nowNs() - m_spawned;
                QWidget* window = widget->window();
                // The zero timer fires only after the current paint event is delivered, so `after`
                // can run a long search or close the window without doing so inside a paint. The
                // window is the timer's context: if it is destroyed first, nothing runs.
                QTimer::singleShot(0, window, [this, window, paint] { m_after(window, paint); });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    qint64 m_spawned;
    std::function<void(QWidget*, qint64)> m_after;
    bool m_seen = false;
};

// The last number printed is the clock as closing is about to begin, so callers close the window
// right after this call. Stdout is a pipe here and so fully buffered; the flush sends the line out
// before the closing starts.
void report(qint64 paint, qint64 find)
{
    std::printf("%lld %lld %ld %lld\n", static_cast<long long>(paint),
                static_cast<long long>(find), peakRssKb(), static_cast<long long>(nowNs()));
    std::fflush(stdout);
}

// The least any Qt program that shows the first page pays: it opens the
// book at the place the program looks first, reads the first page's three
// sections by key and shows them in a text box in the display font and
// colours, a second text box below it, under the program's caption for the
// page, at the program's outer size (its client area is that less the
// frame, so the reader paints a little more than the program).
bool showMinimalReader(QWidget& window)
{
    const QString path =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/morvak/morvak.mdb");
    platform::SqliteConnection book;
    if (!book.open(path, platform::SqliteConnection::Access::ReadOnly))
        return false;
    platform::SqliteStatement rows(
        book, "SELECT body, page, roman FROM tblMain ORDER BY ID LIMIT 3");
    QStringList bodies;
    QString firstPage, lastPage, roman;
    while (rows.next()) {
        bodies.append(rows.value(0).toString());
        lastPage = rows.value(1).toString();
        // The caption needs the first and the last page shown: sections on pages 12, 12 and 13
        // leave 12 in firstPage and 13 in lastPage, with roman taken from the first section.
        if (firstPage.isEmpty()) {
            firstPage = lastPage;
            roman = rows.value(2).toString();
        }
    }
    if (bodies.isEmpty())
        return false;
    window.setWindowTitle(reading::AssignCaption(firstPage, lastPage, roman, false));
    auto* layout = new QVBoxLayout(&window);
    auto* page = new QTextEdit(&window);
    auto* note = new QTextEdit(&window);
    page->setReadOnly(true);
    for (QTextEdit* box : {page, note}) {
        box->setFont(QFont(QStringLiteral("Times New Roman"), 12));
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, Qt::white);
        palette.setColor(QPalette::Base, Qt::blue);
        box->setPalette(palette);
        layout->addWidget(box);
    }
    layout->setStretch(0, 4);
    page->setPlainText(bodies.join(QStringLiteral("\n\n")));
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    window.move(screen.topLeft());
    window.resize(int(0.98 * screen.width()), int(0.95 * screen.height()));
    return true;
}

// What a reader does who types the text and presses "&Next" as soon as the
// window shows: the program's own find tool, Any Part, from the first page.
// The time from the press until the page shows the hit.
qint64 findWithTheFindTool(QWidget& window)
{
    auto* text = window.findChild<QLineEdit*>(QStringLiteral("txtFind"));
    auto* anyPart = window.findChild<QRadioButton*>(QStringLiteral("optFind(1)"));
    auto* next = window.findChild<QPushButton*>(QStringLiteral("cmdFind(0)"));
    if (!text || !anyPart || !next)
        std::_Exit(5);
    anyPart->setChecked(true);
    text->setText(QString::fromLatin1(AbsentText));
    const qint64 start = nowNs();
    next->click();
    auto* page = window.findChild<QPlainTextEdit*>(QStringLiteral("txtMain"));
    if (!page || !page->textCursor().hasSelection())
        std::_Exit(6);
    page->repaint();
    return nowNs() - start;
}

} // namespace

bool isLaunchChild(int argc, char** argv)
{
    return argc == 4 && std::strcmp(argv[1], "--child") == 0;
}

int runLaunchChild(int argc, char** argv)
{
    const bool findAtOnce = std::strcmp(argv[2], "find-at-once") == 0;
    const bool app = findAtOnce || std::strcmp(argv[2], "app") == 0;
    const qint64 spawned = std::atoll(argv[3]);
    QApplication application(argc, argv);
    if (!app) {
        QWidget window;
        window.setObjectName(QStringLiteral("frmMain"));
        if (std::strcmp(argv[2], "reader") == 0 && !showMinimalReader(window))
            return 4;
        // A window that shows text pays for the font database and glyphs,
        // which a window without text never loads.
        if (std::strcmp(argv[2], "text") == 0) {
            QApplication::setFont(QFont(QStringLiteral("Arial"), 8));
            auto* line = new QLabel(QStringLiteral("In the beginning"), &window);
            line->move(10, 10);
        }
        FirstPaint watch(spawned, [](QWidget* shown, qint64 paint) {
            report(paint, 0);
            shown->close();
        });
        application.installEventFilter(&watch);
        if (std::strcmp(argv[2], "reader") != 0)
            window.resize(800, 600);
        window.show();
        return QApplication::exec();
    }
    prepareVelmarinApplication();
    FirstPaint watch(spawned, [findAtOnce](QWidget* shown, qint64 paint) {
        auto* window = qobject_cast<MainWindow*>(shown);
        if (!window || !window->datMain().Recordset())
            std::_Exit(3);
        if (findAtOnce) {
            report(paint, findWithTheFindTool(*window));
            shown->close();
            return;
        }
        // A record set of its own over the same book: the find's
        // notification would otherwise wait for the reader on a message.
        platform::RecordSet probe(window->datMain().Recordset()->database());
        const qint64 start = nowNs();
        probe.findFirst(platform::Criterion::bodyContains(QString::fromLatin1(AbsentText)));
        const qint64 find = nowNs() - start;
        // The peak memory is that of the whole book held, however early the
        // find could answer.
        probe.database()->index();
        report(paint, find);
        shown->close();
    });
    application.installEventFilter(&watch);
    const auto platform = platform::createQtPlatform();
    endVelmarin(runVelmarin(*platform));
}

void registerLaunchBenchmarks(const std::vector<LaunchBook>& books, const QString& folder,
                              int rounds)
{
    const auto add = [](const std::string& name, const char* mode,
                        const std::vector<std::string>& environment,
                        const std::string& program = {}) {
        benchmark::RegisterBenchmark(name.c_str(), launchBenchmark, mode, environment, program)
            ->UseManualTime()
            ->Iterations(1)
            ->Repetitions(1)
            ->Unit(benchmark::kMillisecond);
    };
    // The program finds each book in a per-user data folder of its own, and
    // keeps its settings in a folder of this run.
    std::vector<std::vector<std::string>> environments;
    for (const LaunchBook& book : books) {
        const QString data = folder + QStringLiteral("/data-") + book.label;
        QDir().mkpath(data + QStringLiteral("/morvak"));
        QFile::link(QFileInfo(book.path).absoluteFilePath(),
                    data + QStringLiteral("/morvak/morvak.mdb"));
        environments.push_back(
            {"XDG_DATA_HOME=" + data.toStdString(),
             "XDG_CONFIG_HOME=" + (folder + QStringLiteral("/config-") + book.label).toStdString()});
    }
    for (int round = 0; round < rounds; ++round) {
        for (const char* mode : {"bare", "text"})
            add(std::string("launch/") + mode, mode, {});
        for (std::size_t i = 0; i < books.size(); ++i) {
            if (books[i].besideReader)
                add(name("launch/reader", books[i].label), "reader", environments[i]);
            add(name("launch", books[i].label), "app", environments[i]);
            if (books[i].label == QLatin1String("sample"))
                add("launch/sample/bindnow", "app", environments[i], BindNowProgram);
            if (books[i].findAtOnce)
                add(name("launch/find-at-once", books[i].label), "find-at-once", environments[i]);
        }
    }
}

void printLaunchRatios(const RatioSummary& summary, double scaledTextBytes)
{
    std::printf("Launches, each in a fresh process (median / median = ratio):\n");
    summary.printRatio("launch to first page, sample book / minimal Qt reader", "launch/sample",
                       "launch/reader/sample", 1.15);
    summary.printRatio("the same, scaled book / minimal Qt reader on it", "launch/scaled",
                       "launch/reader/scaled", 1.15);
    summary.printRatio("  sample book, bound at load (-z now) / bound lazily",
                       "launch/sample/bindnow", "launch/sample", 1.02);
    summary.printRatio("  sample book / bare Qt window", "launch/sample", "launch/bare");
    summary.printRatio("  sample book / bare Qt window showing a line of text",
                       "launch/sample", "launch/text");
    summary.printRatio("  scaled book / sample book", "launch/scaled", "launch/sample");
    summary.printRatio("  minimal Qt reader / bare Qt window", "launch/reader/sample",
                       "launch/bare");
    const auto grep = summary.values("grep_count/scaled");
    std::vector<double> find;
    for (double ms : summary.counterValues("launch/scaled", "find_ms"))
        find.push_back(ms * 1e-3);
    RatioSummary::printRatio("first find of a fresh run, scaled / grep -F -i -c", find, grep, 1.5);
    std::vector<double> lateFind;
    for (double ms : summary.counterValues("launch/late-hit", "find_ms"))
        lateFind.push_back(ms * 1e-3);
    RatioSummary::printRatio("the same, hitting 99 % into the scaled book / grep", lateFind,
                             grep, 0.5);
    std::vector<double> atOnce;
    for (double ms : summary.counterValues("launch/find-at-once/late-hit", "find_ms"))
        atOnce.push_back(ms * 1e-3);
    RatioSummary::printRatio("  typed and Next pressed as the window shows, to the hit / grep",
                             atOnce, grep, 0.5);
    std::vector<double> extra;
    std::vector<double> text;
    const auto scaledRss = summary.counterValues("launch/scaled", "rss_kb");
    const Spread bare = summary.counter("launch/bare", "rss_kb");
    for (double kb : scaledRss) {
        extra.push_back((kb - bare.median) * 1024);
        text.push_back(scaledTextBytes);
    }
    RatioSummary::printRatio("peak RSS after a find less bare window / text bytes", extra, text,
                             1.5, "MB", 1e-6);
    const auto printClose = [&](const char* what, const char* launch, double goalMs) {
        const Spread close = summary.counter(launch, "close_ms");
        if (!close.empty())
            std::printf("  %-52s %10.3f ms  (min %.3f, max %.3f)  goal < %.0f ms: %s\n", what,
                        close.median, close.min, close.max, goalMs,
                        close.median < goalMs ? "met" : "NOT MET");
    };
    printClose("close to process end, scaled book", "launch/scaled", 20);
    // The backup at exit knows the book by the hashes its read took: it
    // must not keep the reader a third of a second.
    printClose("the same with 5,000 notes, backed up at exit", "launch/noted", 333);
}
