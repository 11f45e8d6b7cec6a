#pragma once

// What every benchmark of a device exchange shares: a seeded payload, one
// timed run on the real event loop, the "round_trips" and "ratio" counters
// and the benchmark main.

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <functional>

#include <sys/prctl.h>

namespace BenchHarness {

// `size` random bytes, the same on every run.
inline QByteArray seededBytes(qsizetype size)
{
    QRandomGenerator gen(42);
    QByteArray out(size, '\0');
    for (char &c : out)
        c = char(gen.bounded(256));
    return out;
}

struct TimedRun {
    bool ok = false;
    double ms = 0;
};

// Starts an exchange, runs the event loop until it reports its end through
// `done` (or `timeoutMs` pass) and makes the time taken the iteration's
// manual time.
inline TimedRun runTimed(benchmark::State &state, int timeoutMs,
                         const std::function<void(std::function<void(bool ok)> done)> &start)
{
    TimedRun run;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    start([&](bool ok) {
        run.ok = ok;
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    state.SetIterationTime(run.ms / 1000.0);
    return run;
}

// The counter "ratio": the time taken over the least time the round trips
// need (one reply latency each); 1.0 would mean no time is lost between a
// reply and the next request.
class RoundTripRatio
{
public:
    explicit RoundTripRatio(int latencyMs) : m_latencyMs(latencyMs) {}

    // `pausesMs`: the fixed pauses the protocol itself asks for, which no
    // implementation can save.
    void add(benchmark::State &state, double ms, qsizetype roundTrips, double pausesMs = 0)
    {
        m_totalMs += ms;
        m_leastMs += double(roundTrips) * m_latencyMs + pausesMs;
        state.counters["round_trips"] = double(roundTrips);
    }

    void report(benchmark::State &state) const
    {
        state.counters["ratio"] = m_leastMs > 0 ? m_totalMs / m_leastMs : 0;
    }

private:
    int m_latencyMs;
    double m_totalMs = 0;
    double m_leastMs = 0;
};

// The benchmark main on a QCoreApplication.
inline int runBenchmarks(int argc, char **argv)
{
    // The kernel may delay a timer by its slack (50 us by default) to batch
    // wake-ups; that is the machine's latency, not the exchange's, so the
    // slack is made as small as it goes.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace BenchHarness
