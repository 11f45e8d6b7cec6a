// Starts four programs in turn, each with a fresh home and XDG folders:
// the program, a bare Qt window (a QMainWindow with the same title and
// size), the bare window sending one HTTPS request to a loopback server
// once shown (the program's launch report goes to the same server), and the
// bare window showing one line of text and sending that request. It prints
// for each the median time from exec to its first mapped window, its
// resident memory (VmRSS) 3 s after the start, and the ratios: the time
// against the bare window, the memory against the bare window with HTTPS,
// and both against the bare window with text and HTTPS, the floor of any
// window that shows text and sends the launch report.
//
// The first mapped window is watched from outside: on an X server (DISPLAY
// set) the benchmark asks for the root window's structure events and takes
// the first MapNotify of a top-level window. Without one (the offscreen
// platform) it takes the start-up probe's line (app/StartupProbe.h) at the
// first expose instead, and says so.
//
// Usage: bench_startup [-n RUNS] [PROGRAM [BARE_WINDOW [OTHER_PROGRAM ...]]]
// (defaults: 10 runs each, the program and the bare window of this build;
// other programs, another build's for example, are started in the same
// turns and printed against the same floors).
// Exits 1 when a start does not show its window.

#include "app/StartupProbe.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include <poll.h>

#ifdef TALLOWIN_BENCH_XCB
#include <xcb/xcb.h>
#endif

namespace {

constexpr int kResidentAfterMs = 3000;
constexpr int kWindowTimeoutMs = 30000;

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

// The X server's view of the first mapped top-level window.
class MapWatch
{
public:
#ifdef TALLOWIN_BENCH_XCB
    static std::unique_ptr<MapWatch> open()
    {
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            return nullptr;
        xcb_connection_t *c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c)) {
            xcb_disconnect(c);
            return nullptr;
        }
        auto watch = std::unique_ptr<MapWatch>(new MapWatch);
        watch->m_c = c;
        watch->m_root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const quint32 mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, watch->m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        return watch;
    }
    ~MapWatch() { xcb_disconnect(m_c); }

    // Drops the events so far (those of an earlier start).
    void clear()
    {
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c))
            std::free(e);
    }
    // Waits until a child of the root window is mapped; false after
    // `timeoutMs`.
    bool waitForMap(int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
                const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY
                                    && reinterpret_cast<xcb_map_notify_event_t *>(e)->event == m_root;
                std::free(e);
                if (mapped)
                    return true;
            }
            const qint64 left = timeoutMs - clock.elapsed();
            if (left <= 0 || xcb_connection_has_error(m_c))
                return false;
            pollfd fd{xcb_get_file_descriptor(m_c), POLLIN, 0};
            ::poll(&fd, 1, int(left));
        }
    }

private:
    MapWatch() = default;
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
#else
    static std::unique_ptr<MapWatch> open() { return nullptr; }
    void clear() {}
    bool waitForMap(int) { return false; }
#endif
};

// The loopback server the launch report and the bare window's request go
// to: it takes each connection and holds it (the TLS handshake gets no
// answer), so both load the same network and TLS stack and neither gets
// further.
class LoopbackServer
{
public:
    bool listen() { return m_server.listen(QHostAddress::LocalHost); }
    QString httpsUrl() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_server.serverPort()); }
    void take()
    {
        while (QTcpSocket *s = m_server.nextPendingConnection())
            m_held.append(s);
    }
    void dropAll()
    {
        take();
        qDeleteAll(m_held);
        m_held.clear();
    }

private:
    QTcpServer m_server;
    QList<QTcpSocket *> m_held;
};

// Runs the event loop for `ms` (the server takes its connections meanwhile).
void runFor(int ms)
{
    if (ms <= 0)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One start of `program` with fresh folders: the time until its first
// window and its memory 3 s after the start.
std::optional<Start> startOnce(const QString &program, const QStringList &args, MapWatch *watch,
                               LoopbackServer &server)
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
    // The program's server is the loopback one (its launch report goes there).
    QDir().mkpath(root + QStringLiteral("/xdg_config_home/Kestrune"));
    QFile config(root + QStringLiteral("/xdg_config_home/Kestrune/Tallowin.conf"));
    if (!config.open(QIODevice::WriteOnly))
        return std::nullopt;
    config.write("[config]\nfirmwareServerProduction=" + server.httpsUrl().toUtf8() + "\n");
    config.close();
    // A login session's runtime folder is a tmpfs (the single-instance lock
    // lives there, and a lock file on a busy disk waits for its sync).
    QTemporaryDir runtime(QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm/tallowin-startup-XXXXXX")
                                                                     : root + QStringLiteral("/runtime-XXXXXX"));
    if (!runtime.isValid())
        return std::nullopt;
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    if (!watch)
        env.insert(QString::fromLatin1(StartupProbe::variable), QStringLiteral("1"));

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (watch) {
        process.setStandardOutputFile(QProcess::nullDevice());
        watch->clear();
    }
    QElapsedTimer clock;
    clock.start();
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return std::nullopt;
    bool shown = false;
    if (watch) {
        shown = watch->waitForMap(kWindowTimeoutMs);
    } else {
        QByteArray out;
        while (!out.contains(StartupProbe::line) && process.waitForReadyRead(kWindowTimeoutMs))
            out += process.readAllStandardOutput();
        shown = out.contains(StartupProbe::line);
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::optional<double> rss;
    if (shown) {
        runFor(kResidentAfterMs - int(clock.elapsed()));
        if (process.state() == QProcess::Running)
            rss = residentMb(process.processId());
    }
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished(5000);
    }
    server.dropAll();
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

    LoopbackServer server;
    if (!server.listen()) {
        std::fprintf(stderr, "no loopback server\n");
        return 1;
    }
    const std::unique_ptr<MapWatch> watch = MapWatch::open();

    struct Subject {
        QString name;
        QString program;
        QStringList args;
        QList<double> ms, mb;
    };
    QList<Subject> subjects{{QStringLiteral("program"), program, {}, {}, {}},
                            {QStringLiteral("bare window"), bare, {}, {}, {}},
                            {QStringLiteral("bare + HTTPS"), bare, {server.httpsUrl()}, {}, {}},
                            {QStringLiteral("+ text + HTTPS"), bare, {QStringLiteral("--text"), server.httpsUrl()}, {}, {}}};
    constexpr qsizetype kFloors = 4;
    for (qsizetype i = 2; i < args.size(); ++i)
        subjects.append({QStringLiteral("other %1").arg(i - 1), args.at(i), {}, {}, {}});
    // In turn, so that a busy spell of the machine falls on all of them.
    for (int i = 0; i < runs; ++i) {
        for (Subject &s : subjects) {
            const std::optional<Start> start = startOnce(s.program, s.args, watch.get(), server);
            if (!start) {
                std::fprintf(stderr, "%s (%s) did not show its first window\n", qPrintable(s.name),
                             qPrintable(s.program));
                return 1;
            }
            s.ms.append(start->ms);
            s.mb.append(start->rssMb);
        }
    }
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("(default)"));
    std::printf("platform %s, %d starts each, fresh home each start\n", qPrintable(platform), runs);
    std::printf("first window: %s; resident memory %d s after the start\n",
                watch ? "first map on the X server, from exec" : "the probe's line at the first expose, from exec",
                kResidentAfterMs / 1000);
    const double bMs = median(subjects[1].ms), hMb = median(subjects[2].mb);
    const double tMs = median(subjects[3].ms), tMb = median(subjects[3].mb);
    const auto ratio = [](double value, double floor) { return floor > 0 ? value / floor : 0; };
    std::printf("%-14s %14s %14s   %-38s %s\n", "", "first window", "resident", "window / bare, memory / bare + HTTPS",
                "both / bare + text + HTTPS");
    for (const Subject &s : subjects) {
        const double ms = median(s.ms), mb = median(s.mb);
        std::printf("%-14s %11.1f ms %11.1f MB   %-38s %.2f, %.2f\n", qPrintable(s.name), ms, mb,
                    qPrintable(QStringLiteral("%1, %2").arg(ratio(ms, bMs), 0, 'f', 2).arg(ratio(mb, hMb), 0, 'f', 2)),
                    ratio(ms, tMs), ratio(mb, tMb));
    }
    for (qsizetype i = kFloors; i < subjects.size(); ++i)
        std::printf("%s: %s\n", qPrintable(subjects[i].name), qPrintable(subjects[i].program));
    return 0;
}
