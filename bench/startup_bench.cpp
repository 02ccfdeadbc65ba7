// Start-up time of Tavelo, from process launch to the first frame of the
// start-up screen and to the "/splash" route, beside the same first-frame
// figure for an empty Qt Widgets window started the same way.
//
//   startup_bench [runs]        (default 5; the platform is offscreen unless
//                                QT_QPA_PLATFORM says otherwise)
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <time.h>

namespace {

// Measures start-up by launching programs and reading the time marks they append to a file. The
// same executable plays both sides: with --empty-window it is the baseline child, otherwise the
// parent that launches Tavelo and itself in turn. Parent and child share a marks file, whose path
// travels in TAVELO_STARTUP_MARKS and whose lines hold a name and a nanosecond time. Subtracting
// the parent's launch time from a child's mark works because CLOCK_MONOTONIC is one clock for the
// whole system. launch() turns the marks into milliseconds, main() collects them and print() sums
// them up.
qint64 monotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // The seconds are widened to 64 bits before the multiplication, which would overflow 32 bits
    // from 3 seconds on.
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// The empty window: the same mark at its first paint.
class EmptyWindow : public QWidget {
protected:
    void paintEvent(QPaintEvent *) override
    {
        // The temporary painter ends with this statement, so the fill is done before the time of
        // the mark is read.
        QPainter(this).fillRect(rect(), Qt::white);
        // A widget can be painted many times; the flag keeps later paints from adding marks.
        if (m_marked)
            return;
        m_marked = true;
        QFile file(qEnvironmentVariable("TAVELO_STARTUP_MARKS"));
        if (file.open(QIODevice::Append | QIODevice::Text))
            file.write(QByteArray("first_frame ") + QByteArray::number(monotonicNs()) + '\n');
    }

private:
    bool m_marked = false;
};

// Shows the baseline window and stays in the event loop; launch() ends the process by killing it
// once the mark is read.
int runEmptyWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    EmptyWindow window;
    window.resize(1280, 720);
    window.show();
    return app.exec();
}

// Milliseconds from launch to each mark. An empty value means the mark was not seen, which is
// different from 0 ms.
struct Marks {
    std::optional<qint64> firstFrameMs;
    std::optional<qint64> splashMs;
};

// Launches `program`, waits for `until` in its marks file (20 s at most), stops it.
Marks launch(const QString &program, const QStringList &args, const QString &until)
{
    // A fresh directory for each launch keeps marks of an earlier process out of this one. It is
    // declared before the process, so it is removed after the process object is gone.
    QTemporaryDir dir;
    const QString marksPath = dir.filePath(QStringLiteral("marks.txt"));
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVELO_STARTUP_MARKS"), marksPath);
    // The back end is not part of the figure: requests leave for a closed local port.
    env.insert(QStringLiteral("https_proxy"), QStringLiteral("http://127.0.0.1:9"));
    env.insert(QStringLiteral("no_proxy"), QStringLiteral("127.0.0.1,localhost"));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // The child's standard output is dropped so that it can't mix with the printed figures; its
    // error output still comes through.
    process.setStandardOutputFile(QProcess::nullDevice());

    // Taken before start(), so creating the process is part of the figure.
    const qint64 launched = monotonicNs();
    process.start(program, args);
    Marks marks;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 20000) {
        QFile file(marksPath);
        // The file does not exist until the child writes its first mark, so a failed open just
        // means another round. The 2 ms polling step does not blur the result, since the times
        // come from the child.
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            const QList<QByteArray> lines = file.readAll().split('\n');
            for (const QByteArray &line : lines) {
                const QList<QByteArray> parts = line.split(' ');
                // The text after the last line break is an empty piece with one part, and is
                // skipped here.
                if (parts.size() != 2)
                    continue;
                // The division drops the fraction: a mark 187,900,000 ns after launch counts as
                // 187 ms.
                const qint64 ms = (parts[1].toLongLong() - launched) / 1000000;
                if (parts[0] == "first_frame")
                    marks.firstFrameMs = ms;
                else if (parts[0] == "route:/splash")
                    marks.splashMs = ms;
            }
        }
        // Every value of until other than "first_frame" waits for the splash route.
        const bool done = until == QLatin1String("first_frame") ? marks.firstFrameMs.has_value()
                                                                : marks.splashMs.has_value();
        if (done || process.state() == QProcess::NotRunning)
            break;
        QThread::msleep(2);
    }
    process.kill();
    // Waits for the killed child to end before its directory is removed and the next launch
    // begins.
    process.waitForFinished(5000);
    return marks;
}

// Sorts its own copy and takes the upper middle value for an even count: with 4 runs, the third
// smallest. The empty case leaves first because first() and last() need a value.
void print(const char *label, QList<qint64> values)
{
    if (values.isEmpty()) {
        std::printf("%-42s no figure (mark never reached)\n", label);
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("%-42s min %5lld ms   median %5lld ms   max %5lld ms   (%lld runs)\n", label,
                static_cast<long long>(values.first()), static_cast<long long>(values.at(values.size() / 2)),
                static_cast<long long>(values.last()), static_cast<long long>(values.size()));
}

} // namespace

int main(int argc, char **argv)
{
    // Decided before the QCoreApplication below exists, because the window mode creates its own
    // QApplication and a process can hold just one application object.
    if (argc > 1 && QByteArray(argv[1]) == "--empty-window")
        return runEmptyWindow(argc, argv);

    QCoreApplication app(argc, argv);
    // Text that is not a number converts to 0 and is raised to 1, so a mistyped argument gives a
    // single run.
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    const QString binDir = QCoreApplication::applicationDirPath();
    const QString tavelo = QDir(binDir).filePath(QStringLiteral("Tavelo"));
    if (!QFile::exists(tavelo)) {
        std::fprintf(stderr, "Tavelo not found next to the benchmark (%s)\n", qPrintable(tavelo));
        return 1;
    }

    QList<qint64> appFirst, appSplash, emptyFirst;
    // The two programs are launched alternately, so a change in machine load during the benchmark
    // touches both series.
    for (int i = 0; i < runs; ++i) {
        const Marks app = launch(tavelo, {}, QStringLiteral("splash"));
        if (app.firstFrameMs)
            appFirst << *app.firstFrameMs;
        // A missed mark adds no value, so the run count printed for a series can be lower than the
        // number asked for.
        if (app.splashMs)
            appSplash << *app.splashMs;
        const Marks empty =
            launch(QCoreApplication::applicationFilePath(), {QStringLiteral("--empty-window")}, QStringLiteral("first_frame"));
        if (empty.firstFrameMs)
            emptyFirst << *empty.firstFrameMs;
    }
    std::printf("Start-up, from process launch (platform %s):\n",
                qEnvironmentVariableIsSet("QT_QPA_PLATFORM") ? qPrintable(qEnvironmentVariable("QT_QPA_PLATFORM"))
                                                            : "offscreen");
    print("Tavelo: first frame of the start-up screen", appFirst);
    print("Tavelo: \"/splash\" shown", appSplash);
    print("empty Qt Widgets window: first frame", emptyFirst);
    return 0;
}
