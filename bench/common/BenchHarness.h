#pragma once

// What every benchmark of a device exchange shares: a seeded payload, one
// run on the real event loop, the least time the protocol needs, a bare
// chain of timers as the machine's own figure, and the benchmark main.
//
// A transfer benchmark gives measureTransfer() the floor its protocol
// needs (derived from the protocol's sizes, never from what the program
// happened to send) and one run of the exchange. The harness runs it once
// to warm up (the first run in a process pays symbol binding and page
// faults) and discards that run; then, for every measured iteration, it
// runs a bare chain of timers as long as the floor and then the exchange.
// Counters:
// - "round_trips": the round trips the protocol needs;
// - "requests": the requests the program actually sent (per run);
// - "ratio": the time taken over the floor (one reply latency per round
//   trip plus the protocol's own pauses); 1.0 would mean no time is lost
//   between a reply and the next request;
// - "chain": the same for the bare chain (the machine's and the event
//   loop's own cost for as many timer steps);
// - "vs_chain": ratio over chain, the program's own share.

#include "platform/Scheduler.h"

#include <benchmark/benchmark.h>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRandomGenerator>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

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

// Packets of at most `perPacket` bytes that carry `bytes` bytes.
constexpr qsizetype packets(qsizetype bytes, qsizetype perPacket)
{
    return (bytes + perPacket - 1) / perPacket;
}

// The least a protocol needs for one exchange: its round trips (one reply
// latency each) and its own fixed pauses, which no implementation can save.
struct Floor {
    qsizetype roundTrips = 0;
    double pausesMs = 0;

    double ms(int latencyMs) const { return double(roundTrips) * latencyMs + pausesMs; }
    Floor operator+(const Floor &o) const { return {roundTrips + o.roundTrips, pausesMs + o.pausesMs}; }
    Floor operator*(qsizetype n) const { return {roundTrips * n, pausesMs * double(n)}; }
};

// How a model writes a blank flash block by block.
struct BlockWrite {
    qsizetype blockSize = 4096;
    qsizetype packetSize = 46;
    // Each block is asked for its CRC first (else erased and written at once).
    bool query = true;
    // A written block is asked for its CRC again: the read-back this project
    // adds on purpose (a verify pass asking every block again counts the
    // same).
    bool confirm = true;
};

// A blank flash written block by block: each block asked for its CRC (when
// the model asks), erased, written in packets and asked again.
inline Floor blankBlocks(qsizetype bytes, const BlockWrite &w)
{
    Floor f;
    for (qsizetype at = 0; at < bytes; at += w.blockSize) {
        const qsizetype length = std::min(w.blockSize, bytes - at);
        f.roundTrips += (w.query ? 2 : 1) + packets(length, w.packetSize) + (w.query && w.confirm ? 1 : 0);
    }
    return f;
}

// The blocks `bytes` span.
inline qsizetype blocks(qsizetype bytes, const BlockWrite &w)
{
    return packets(bytes, w.blockSize);
}

// An image erased at once, then written packet by packet, each packet
// acknowledged.
inline Floor imageWrite(qsizetype bytes, qsizetype packetSize)
{
    return {1 + packets(bytes, packetSize), 0};
}

// The read-back this project adds on purpose where a protocol itself reads
// nothing back: each written block of an image asked for its CRC once, so
// that an update ends in success only when the device is known to hold the
// image (an acknowledged packet is not yet written flash).
inline Floor readBack(qsizetype bytes, qsizetype blockSize)
{
    return {packets(bytes, blockSize), 0};
}

// A whole-erased area written block by block (no block asked for or
// erased before its write), each block then read back once (readBack()).
inline Floor erasedBlocks(qsizetype bytes, qsizetype blockSize, qsizetype packetSize)
{
    Floor f;
    for (qsizetype at = 0; at < bytes; at += blockSize)
        f.roundTrips += packets(std::min(blockSize, bytes - at), packetSize);
    return f + readBack(bytes, blockSize);
}

// `n` answered commands and `pausesMs` of the protocol's own pauses.
inline Floor commands(qsizetype n, double pausesMs = 0)
{
    return {n, pausesMs};
}

struct TimedRun {
    bool ok = false;
    double ms = 0;
};

// Starts an exchange and runs the event loop until it reports its end
// through `done` (or `timeoutMs` pass).
inline TimedRun runTimed(int timeoutMs, const std::function<void(std::function<void(bool ok)> done)> &start)
{
    TimedRun run;
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    bool ended = false;
    start([&](bool ok) {
        run.ok = ok;
        ended = true;
        loop.quit();
    });
    if (!ended) {
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    run.ms = double(clock.nsecsElapsed()) / 1e6;
    return run;
}

// One measured exchange: how it went, how long it took and how many
// requests the program sent.
struct Run {
    bool ok = false;
    double ms = 0;
    qsizetype requests = 0;
    const char *error = "the exchange failed";
};

inline Run ran(const TimedRun &t, qsizetype requests, bool alsoOk = true, const char *error = "the exchange failed")
{
    return Run{t.ok && alsoOk, t.ms, requests, error};
}

// A bare chain: `floor.roundTrips` single-shot timers of `latencyMs`, each
// started when the previous fires, then one of the floor's pauses, on the
// scheduler and event loop the emulated devices answer through.
inline double chainMs(const Floor &floor, int latencyMs)
{
    Scheduler *s = Scheduler::instance();
    qsizetype left = floor.roundTrips;
    std::function<void()> step;
    const TimedRun t = runTimed(3600 * 1000, [&](std::function<void(bool)> done) {
        step = [&, done] {
            if (left > 0) {
                --left;
                s->schedule(latencyMs, [&] { step(); });
            } else if (floor.pausesMs > 0) {
                s->schedule(int(floor.pausesMs), [done] { done(true); });
            } else {
                done(true);
            }
        };
        step();
    });
    return t.ms;
}

// Runs a transfer benchmark: `once` builds the exchange and runs it once.
// A first run is made and discarded; each measured iteration runs the bare
// chain, then the exchange, and makes the exchange's time the iteration's
// manual time.
inline void measureTransfer(benchmark::State &state, const Floor &floor, const std::function<Run()> &once,
                            int latencyMs = 1)
{
    const Run warm = once();
    if (!warm.ok) {
        state.SkipWithError(warm.error);
        return;
    }
    double total = 0;
    double chained = 0;
    double least = 0;
    qsizetype requests = 0;
    qsizetype runs = 0;
    for (auto _ : state) {
        chained += chainMs(floor, latencyMs);
        const Run run = once();
        if (!run.ok) {
            state.SkipWithError(run.error);
            return;
        }
        state.SetIterationTime(run.ms / 1000.0);
        total += run.ms;
        least += floor.ms(latencyMs);
        requests += run.requests;
        ++runs;
    }
    state.counters["round_trips"] = double(floor.roundTrips);
    state.counters["requests"] = runs > 0 ? double(requests) / double(runs) : 0;
    const double ratio = least > 0 ? total / least : 0;
    const double chain = least > 0 ? chained / least : 0;
    state.counters["ratio"] = ratio;
    state.counters["chain"] = chain;
    state.counters["vs_chain"] = chain > 0 ? ratio / chain : 0;
}

// The console report, which also counts the runs that ended in an error
// (an exchange that failed calls state.SkipWithError), so that the process
// can say so in its exit status.
class FailureCountingReporter : public benchmark::ConsoleReporter {
public:
    int failed = 0;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs)
            if (run.error_occurred)
                ++failed;
        ConsoleReporter::ReportRuns(runs);
    }
};

// The benchmark main on a QCoreApplication: exit status 1 when any
// benchmark reported an error.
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
    FailureCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (reporter.failed > 0) {
        std::fprintf(stderr, "%d benchmark run(s) failed\n", reporter.failed);
        return 1;
    }
    return 0;
}

} // namespace BenchHarness
