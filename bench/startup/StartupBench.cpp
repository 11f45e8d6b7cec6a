// Starts the program and a bare Qt window (a QMainWindow with the same
// title and size) alternately, each with a fresh home and XDG folders, and
// prints for both the median time until the first window is exposed, the
// resident memory (VmRSS) right then, and their ratios. Both report the
// expose through the start-up probe (app/StartupProbe.h); the platform is
// whatever the environment gives (QT_QPA_PLATFORM=offscreen, Xvfb, ...).
//
// Usage: bench_startup [-n RUNS] [PROGRAM [BARE_WINDOW]]
// (defaults: 10 runs each, the program and the bare window of this build).

#include "app/StartupProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

struct Start {
    double ms = 0;
    double rssMb = 0;
};

// VmRSS of a running process, in MiB.
std::optional<double> residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            const QList<QByteArray> parts = line.simplified().split(' ');
            if (parts.size() >= 2)
                return parts.at(1).toDouble() / 1024.0;
        }
    }
    return std::nullopt;
}

// One start of `program` with fresh folders: the time until its probe line
// and its memory then.
std::optional<Start> startOnce(const QString &program)
{
    QTemporaryDir home;
    if (!home.isValid())
        return std::nullopt;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString root = home.path();
    env.insert(QStringLiteral("HOME"), root);
    for (const char *name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"}) {
        const QString dir = root + QLatin1Char('/') + QString::fromLatin1(name).toLower();
        QDir().mkpath(dir);
        env.insert(QString::fromLatin1(name), dir);
    }
    // A login session's runtime folder is a tmpfs (the single-instance lock
    // lives there, and a lock file on a busy disk waits for its sync).
    QTemporaryDir runtime(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/tallowin-startup-XXXXXX")
                                                                     : root + QStringLiteral("/runtime-XXXXXX"));
    if (!runtime.isValid())
        return std::nullopt;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    env.insert(QString::fromLatin1(StartupProbe::variable), QStringLiteral("1"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, {});
    if (!process.waitForStarted(10000))
        return std::nullopt;
    QByteArray out;
    while (!out.contains(StartupProbe::line)) {
        if (!process.waitForReadyRead(30000))
            break;
        out += process.readAllStandardOutput();
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    const std::optional<double> rss = out.contains(StartupProbe::line) ? residentMb(process.processId()) : std::nullopt;
    // The probe quits once its input ends.
    process.closeWriteChannel();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    if (!rss)
        return std::nullopt;
    return Start{ms, *rss};
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n % 2 ? values.at(n / 2) : (values.at(n / 2 - 1) + values.at(n / 2)) / 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 10;
    if (args.size() >= 2 && args.first() == QLatin1String("-n")) {
        runs = std::max(1, args.at(1).toInt());
        args = args.mid(2);
    }
    const QString program = args.value(0, QStringLiteral(TALLOWIN_PROGRAM));
    const QString bare = args.value(1, QStringLiteral(TALLOWIN_BARE_WINDOW));

    QList<double> programMs, programMb, bareMs, bareMb;
    // Alternate, so that a busy spell of the machine falls on both.
    for (int i = 0; i < runs; ++i) {
        for (const bool isProgram : {true, false}) {
            const std::optional<Start> s = startOnce(isProgram ? program : bare);
            if (!s) {
                std::fprintf(stderr, "%s did not report its first window\n", qPrintable(isProgram ? program : bare));
                return 1;
            }
            (isProgram ? programMs : bareMs).append(s->ms);
            (isProgram ? programMb : bareMb).append(s->rssMb);
        }
    }
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("(default)"));
    const double pMs = median(programMs), bMs = median(bareMs), pMb = median(programMb), bMb = median(bareMb);
    std::printf("platform %s, %d starts each, fresh home each start\n", qPrintable(platform), runs);
    std::printf("%-12s %14s %14s\n", "", "first window", "resident");
    std::printf("%-12s %11.1f ms %11.1f MB\n", "program", pMs, pMb);
    std::printf("%-12s %11.1f ms %11.1f MB\n", "bare window", bMs, bMb);
    std::printf("%-12s %14.2f %14.2f\n", "ratio", bMs > 0 ? pMs / bMs : 0, bMb > 0 ? pMb / bMb : 0);
    return 0;
}
