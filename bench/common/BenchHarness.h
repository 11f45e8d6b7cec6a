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
// - "round_trips": the answered requests the protocol needs (one reply
//   latency each);
// - "unanswered": the requests the protocol sends without an answer to wait
//   for (a restart, a boot request): they cost no latency;
// - "requests": the requests the program actually sent (per run);
// - "floor_ms": the floor, one reply latency per round trip plus the
//   protocol's own pauses (and a restarted device's time off the bus);
// - "ratio": the time taken over the floor, all runs together; "median":
//   the median run's; 1.0 would mean no time is lost between a reply and
//   the next request;
// - "chain": the same for the bare chain (the machine's and the event
//   loop's own cost for as many timer steps);
// - "vs_chain": ratio over chain, the program's own share;
// - "over_chain": the median, over the iterations, of each run's time
//   over the bare chain run just before it (same machine, same load): the
//   figure an exchange is judged by.
//
// Once every benchmark has run, the main prints one line per exchange and
// judges it: an exchange whose runs take more than maxChainRatio of the
// bare chain measured beside them, or that sends more requests than the
// floor's round trips and unanswered requests, is over, and the process
// exits 2. Its time over the floor is printed beside it: on an idle machine
// it stays within maxRatio, on a loaded one the chain shows the load.
//
// With --once (the test command's run of every benchmark binary, in the
// sanitizer build) each exchange runs once, with no warm-up and no chain,
// its devices answering without a latency (`replyLatencyMs`): it must
// succeed and send no more requests than its floor, and its time is
// printed but not judged (a sanitizer build's time means nothing).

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
#include <string>
#include <string_view>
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

// The most an exchange may take over its floor (its median run) on an
// idle machine; printed beside the judged figure, not judged (a loaded
// machine's timers alone go over it).
constexpr double maxRatio = 1.10;
// The most an exchange's runs may take over the bare chain of timers run
// beside them (the median of the iterations' ratios) before it counts as
// over: what the program adds to what the machine costs.
constexpr double maxChainRatio = 1.05;

// The least a protocol needs for one exchange: its round trips (one reply
// latency each), its own fixed pauses, which no implementation can save,
// and the requests it sends without waiting for an answer (no latency, but
// requests all the same).
struct Floor {
    qsizetype roundTrips = 0;
    double pausesMs = 0;
    qsizetype unanswered = 0;

    double ms(int latencyMs) const { return double(roundTrips) * latencyMs + pausesMs; }
    // Every request the protocol sends, answered or not.
    qsizetype requests() const { return roundTrips + unanswered; }
    Floor operator+(const Floor &o) const
    {
        return {roundTrips + o.roundTrips, pausesMs + o.pausesMs, unanswered + o.unanswered};
    }
    Floor operator*(qsizetype n) const { return {roundTrips * n, pausesMs * double(n), unanswered * n}; }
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

// `n` requests sent without an answer to wait for (a boot request, a
// restart, a record the bootloader takes without a word), then `pausesMs`.
inline Floor unanswered(qsizetype n, double pausesMs = 0)
{
    return {0, pausesMs, n};
}

// Whether this process runs each exchange once (--once): set by
// runBenchmarks() before any benchmark runs.
inline bool &onceOnly()
{
    static bool once = false;
    return once;
}

// The reply latency a benchmark's devices answer with: `ms` when the
// exchanges are timed; none when each runs once (--once judges their
// requests, not their time, and a reply's wait would only hold up the
// test run).
inline int replyLatencyMs(int ms)
{
    return onceOnly() ? 0 : ms;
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

inline double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
    const double floorMs = floor.ms(latencyMs);
    state.counters["round_trips"] = double(floor.roundTrips);
    state.counters["unanswered"] = double(floor.unanswered);
    state.counters["floor_ms"] = floorMs;
    if (onceOnly()) {
        // The one run is the figure; the iterations asked for only repeat it.
        for (auto _ : state)
            state.SetIterationTime(warm.ms / 1000.0);
        state.counters["requests"] = double(warm.requests);
        state.counters["ratio"] = floorMs > 0 ? warm.ms / floorMs : 0;
        state.counters["median"] = state.counters["ratio"];
        return;
    }
    double total = 0;
    double chained = 0;
    double least = 0;
    qsizetype requests = 0;
    qsizetype runs = 0;
    std::vector<double> times;
    std::vector<double> chains;
    std::vector<double> overChain;
    for (auto _ : state) {
        const double chain = chainMs(floor, latencyMs);
        const Run run = once();
        if (!run.ok) {
            state.SkipWithError(run.error);
            return;
        }
        state.SetIterationTime(run.ms / 1000.0);
        chained += chain;
        total += run.ms;
        least += floorMs;
        requests += run.requests;
        times.push_back(run.ms);
        chains.push_back(chain);
        if (chain > 0)
            overChain.push_back(run.ms / chain);
        ++runs;
    }
    state.counters["requests"] = runs > 0 ? double(requests) / double(runs) : 0;
    const double ratio = least > 0 ? total / least : 0;
    const double chain = least > 0 ? chained / least : 0;
    state.counters["ratio"] = ratio;
    state.counters["median"] = floorMs > 0 ? median(times) / floorMs : 0;
    state.counters["chain"] = floorMs > 0 ? median(chains) / floorMs : 0;
    state.counters["vs_chain"] = chain > 0 ? ratio / chain : 0;
    state.counters["over_chain"] = median(overChain);
}

// One exchange's figures as the report line gives them.
struct ExchangeLine {
    std::string name;
    double requests = 0;
    double roundTrips = 0;
    double unanswered = 0;
    double floorMs = 0;
    double median = 0;
    double chain = 0;
    double overChain = 0;

    bool requestsOver() const { return requests > roundTrips + unanswered; }
    // Judged by the time over the chain run beside it (over the floor only
    // when a benchmark gives no chain, as one without round trips); not
    // judged when each exchange ran once.
    bool timeOver() const
    {
        if (onceOnly())
            return false;
        return overChain > 0 ? overChain > maxChainRatio : median > maxRatio;
    }
    bool over() const { return requestsOver() || timeOver(); }
};

// "BM_Name/0/iterations:10/manual_time" without the run's settings.
inline std::string exchangeName(std::string name)
{
    for (const char *suffix : {"/manual_time", "/real_time"})
        if (const auto at = name.find(suffix); at != std::string::npos)
            name.erase(at, std::string(suffix).size());
    if (const auto at = name.find("/iterations:"); at != std::string::npos) {
        const auto end = name.find('/', at + 1);
        name.erase(at, end == std::string::npos ? std::string::npos : end - at);
    }
    return name;
}

// "exchange NAME: requests R / round trips T (+U unanswered); over the
// chain V; time M / floor F ms = X (chain C) ok|OVER ..."
inline void printExchange(const ExchangeLine &e)
{
    std::string verdict = e.over() ? "OVER" : "ok";
    if (e.requestsOver())
        verdict += " (more requests than the floor's)";
    if (e.timeOver())
        verdict += e.overChain > 0 ? " (time over " + std::to_string(maxChainRatio).substr(0, 4) + " of the chain)"
                                   : " (time over " + std::to_string(maxRatio).substr(0, 4) + " of the floor)";
    std::printf("exchange %s: requests %.0f / round trips %.0f", e.name.c_str(), e.requests, e.roundTrips);
    if (e.unanswered > 0)
        std::printf(" + %.0f unanswered", e.unanswered);
    if (onceOnly())
        std::printf("; ran once, time %.1f / floor %.1f ms (not judged) %s\n", e.median * e.floorMs, e.floorMs,
                    verdict.c_str());
    else
        std::printf("; over the chain %.3f; time %.1f / floor %.1f ms = %.3f (chain %.3f) %s\n", e.overChain,
                    e.median * e.floorMs, e.floorMs, e.median, e.chain, verdict.c_str());
}

// The console report, which also counts the runs that ended in an error
// (an exchange that failed calls state.SkipWithError), so that the process
// can say so in its exit status, and keeps every exchange's figures.
class FailureCountingReporter : public benchmark::ConsoleReporter {
public:
    int failed = 0;
    std::vector<ExchangeLine> exchanges;

    void ReportRuns(const std::vector<Run> &runs) override
    {
        for (const Run &run : runs) {
            if (run.error_occurred) {
                ++failed;
                continue;
            }
            const auto counter = [&run](const char *name) {
                const auto it = run.counters.find(name);
                return it == run.counters.end() ? 0.0 : double(it->second);
            };
            if (run.counters.count("floor_ms") == 0)
                continue;
            exchanges.push_back({exchangeName(run.benchmark_name()), counter("requests"), counter("round_trips"),
                                 counter("unanswered"), counter("floor_ms"), counter("median"), counter("chain"),
                                 counter("over_chain")});
        }
        ConsoleReporter::ReportRuns(runs);
    }
};

// The benchmark main on a QCoreApplication: one line per exchange at the
// end; exit status 1 when any benchmark reported an error, else 2 when an
// exchange is over (its chain or its requests). --once runs each exchange
// once and judges its requests only; a benchmark that repeats its own work
// (no floor, as the CRC) then runs a single iteration.
inline int runBenchmarks(int argc, char **argv)
{
    // The kernel may delay a timer by its slack (50 us by default) to batch
    // wake-ups; that is the machine's latency, not the exchange's, so the
    // slack is made as small as it goes.
    prctl(PR_SET_TIMERSLACK, 1UL, 0, 0, 0);
    // --once stands for Google Benchmark's own flag for one iteration of a
    // benchmark that sets no count of its own.
    std::vector<char *> args(argv, argv + argc);
    static char singleIteration[] = "--benchmark_min_time=0";
    for (char *&arg : args) {
        if (std::string_view(arg) == "--once") {
            onceOnly() = true;
            arg = singleIteration;
        }
    }
    args.push_back(nullptr);
    argc = int(args.size()) - 1;
    argv = args.data();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    FailureCountingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    int over = 0;
    for (const ExchangeLine &e : reporter.exchanges) {
        printExchange(e);
        over += e.over() ? 1 : 0;
    }
    std::fflush(stdout);
    if (reporter.failed > 0) {
        std::fprintf(stderr, "%d benchmark run(s) failed\n", reporter.failed);
        return 1;
    }
    if (over > 0) {
        std::fprintf(stderr, "%d exchange(s) over their chain or their requests\n", over);
        return 2;
    }
    return 0;
}

} // namespace BenchHarness
