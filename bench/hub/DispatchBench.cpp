// Measures the input path on real threads: N emulated devices each write a
// 64-byte report every millisecond into a packet socket (one report per
// write, as a hidraw node delivers them); a HidReportReader per device reads
// it with the hub's input filter and hands what passes to the hub on the GUI
// thread through a queued signal, as HidapiBackend does.
//
// Figures per second of wall time: "gui_wakeups" (times the GUI thread's
// event loop woke), "gui_cpu_ms" (CPU of the GUI thread), "cpu_ms" (CPU of
// the program: GUI thread and readers, without the writers that stand in for
// the devices) and "delivered" (reports that reached the dispatcher).
//
// Second argument, what the devices send:
//   0: controller state reports on a receiver page (nobody reads them; the
//      filter drops them on the reader threads: none may arrive)
//   1: the same reports without the filter (each crosses to the GUI thread)
//   2: key states on a keyboard page that takes them
// In 1 and 2 every report written must reach the dispatcher; a run that
// loses one, or lets one through in 0, fails. Run once (--once), the window
// is a tenth as long.

#include "common/BenchHarness.h"

#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "emulator/EmulatedHidBackend.h"
#include "platform/HidReportReader.h"
#include "platform/Logging.h"

#include <QAbstractEventDispatcher>
#include <QThread>

#include <atomic>
#include <ctime>
#include <thread>
#include <vector>

#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int kWindowMs = 1000;
// Once the writers stop, the reports still on their way have this long to
// arrive.
constexpr int kDrainMs = 10000;

double cpuMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

// Runs the GUI thread's event loop for the measuring window; the seconds taken.
double runWindow()
{
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QTimer::singleShot(BenchHarness::onceOnly() ? kWindowMs / 10 : kWindowMs, &loop, &QEventLoop::quit);
    loop.exec();
    return double(clock.nsecsElapsed()) / 1e9;
}

double processCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3
           + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// One device: a socket pair and a thread writing `report` every millisecond
// until told to stop. Its own CPU is kept to take it out of the program's.
struct Device {
    int fds[2] = {-1, -1};
    std::thread writer;
    std::atomic<bool> stop{false};
    std::atomic<double> writerCpuMs{0};
    std::atomic<qint64> written{0};

    void start(const QByteArray &report)
    {
        socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, fds);
        writer = std::thread([this, report] {
            timespec next{};
            clock_gettime(CLOCK_MONOTONIC, &next);
            while (!stop.load()) {
                next.tv_nsec += 1000000;
                if (next.tv_nsec >= 1000000000) {
                    next.tv_nsec -= 1000000000;
                    ++next.tv_sec;
                }
                clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
                if (::write(fds[1], report.constData(), size_t(report.size())) == ssize_t(report.size()))
                    ++written;
            }
            writerCpuMs = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        });
    }
    void finish()
    {
        stop = true;
        writer.join();
    }
    void close()
    {
        ::close(fds[0]);
        ::close(fds[1]);
    }
};

void BM_InputPath(benchmark::State &state)
{
    const int count = int(state.range(0));
    const int mode = int(state.range(1));

    EmulatedHidBackend backend;
    HIDManager hub(&backend);
    KSaveKeyData::shared().isStopDealKey = false;
    if (mode == 2) {
        KDeviceManager::shared().setConnectedDevice(DeviceType::PavlinKeyBoard);
        hub.setKeyStateSink({[](quint16) {}, [](const QByteArray &) {}, [] { return 0.05; }});
    } else {
        KDeviceManager::shared().setConnectedDevice(DeviceType::LundenReceiver);
    }
    QByteArray report(64, '\0');
    if (mode == 2) {
        report[2] = 3;
        report[3] = 9;
    } else {
        report[0] = 3;
    }
    const auto filter = mode == 1 ? nullptr : backend.inputFilter();

    qint64 delivered = 0;
    // Every report that reached the dispatcher, window or not.
    qint64 arrived = 0;
    QObject::connect(&backend, &HidBackend::inputReport, &hub, [&](qint32 id, const QByteArray &r) {
        ++delivered;
        ++arrived;
        hub.hidReadData(id, r);
    });
    qint64 wakeups = 0;
    // The backend is the context: the count ends with this benchmark, before
    // the next one's wake-ups could reach a dead stack slot.
    const QMetaObject::Connection counting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &backend, [&] { ++wakeups; });

    for (auto _ : state) {
        arrived = 0;
        std::vector<std::unique_ptr<Device>> devices;
        std::vector<std::unique_ptr<HidReportReader>> readers;
        for (int i = 0; i < count; ++i) {
            devices.push_back(std::make_unique<Device>());
            devices.back()->start(report);
            readers.push_back(std::make_unique<HidReportReader>(i + 1, devices.back()->fds[0], 64, filter));
            // Through the backend's own signal, as HidapiBackend re-emits it.
            QObject::connect(readers.back().get(), &HidReportReader::report, &backend,
                             [&backend](qint32 id, const QByteArray &r) { emit backend.inputReport(id, r); },
                             Qt::QueuedConnection);
            readers.back()->start();
        }
        QCoreApplication::processEvents();
        delivered = 0;
        wakeups = 0;
        const double cpu0 = processCpuMs();
        const double gui0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        const double seconds = runWindow();
        const double gui = cpuMs(CLOCK_THREAD_CPUTIME_ID) - gui0;
        const qint64 wokeUp = wakeups;
        const qint64 got = delivered;
        double writersMs = 0;
        for (auto &d : devices)
            d->finish();
        const double cpu = processCpuMs() - cpu0;
        qint64 sent = 0;
        for (auto &d : devices) {
            writersMs += d->writerCpuMs; // measured from the thread's start, an upper bound
            sent += d->written;
        }
        // What is still in the sockets or the GUI thread's queue arrives
        // now (none of it when the filter drops every report).
        const qint64 expected = mode == 0 ? 0 : sent;
        if (arrived < expected) {
            QEventLoop drain;
            QTimer check;
            QElapsedTimer draining;
            draining.start();
            QObject::connect(&check, &QTimer::timeout, &drain, [&] {
                if (arrived >= expected || draining.elapsed() >= kDrainMs)
                    drain.quit();
            });
            check.start(1);
            drain.exec();
        }
        for (auto &r : readers)
            r->stop();
        QCoreApplication::processEvents();
        for (auto &d : devices)
            d->close();
        if (sent == 0 || arrived != expected) {
            state.SkipWithError(mode == 0 ? "filtered reports reached the dispatcher"
                                          : "reports were lost on their way to the dispatcher");
            break;
        }
        state.SetIterationTime(seconds);
        state.counters["gui_wakeups"] = double(wokeUp) / seconds;
        state.counters["gui_cpu_ms"] = gui / seconds;
        state.counters["cpu_ms"] = qMax(0.0, cpu - writersMs) / seconds;
        state.counters["delivered"] = double(got) / seconds;
    }
    QObject::disconnect(counting);
    KSaveKeyData::shared().isStopDealKey = true;
}

BENCHMARK(BM_InputPath)
    ->ArgsProduct({{1, 4, 16}, {0, 1, 2}})
    ->ArgNames({"devices", "reports"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The hub with no device at all: how often the GUI thread wakes.
void BM_Idle(benchmark::State &state)
{
    EmulatedHidBackend backend;
    HIDManager hub(&backend);
    backend.start();
    qint64 wakeups = 0;
    const QMetaObject::Connection counting = QObject::connect(
        QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &backend, [&] { ++wakeups; });
    for (auto _ : state) {
        QCoreApplication::processEvents();
        wakeups = 0;
        const double seconds = runWindow();
        state.SetIterationTime(seconds);
        // The window's own end-of-wait timer wakes the loop once.
        state.counters["gui_wakeups"] = double(wakeups) / seconds;
    }
    QObject::disconnect(counting);
}

BENCHMARK(BM_Idle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv) { return BenchHarness::runBenchmarks(argc, argv); }
