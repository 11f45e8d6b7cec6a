/*
 * Runs RangeDebouncer on a VirtualScheduler, so its waits pass without real time. Range changes go
 * in through changed(), and onSettled reports back once the range has rested for the delay. The
 * first test compares the virtual times of those reports; the second checks that cancel() ends a
 * running wait and leaves the debouncer usable.
 */
#include "gamepad/RangeDebouncer.h"

#include <gtest/gtest.h>

namespace {

TEST(RangeDebouncer, ADragWritesOnceASecondAfterItsLastMove)
{
    struct Move {
        qint64 at;
        double start, end;
    };
    struct Case {
        const char *what;
        int warmUpMs;
        QList<Move> moves;
        QList<qint64> writes; // times of onSettled
    };
    const Case cases[] = {
        {"a drag", 0, {{100, 0.1, 0.5}, {300, 0.1, 0.6}, {900, 0.1, 0.9}}, {1900}},
        {"two drags", 0, {{0, 0.2, 1}, {2500, 0.3, 1}}, {1000, 3500}},
        {"back to the range seen last is no change", 0, {{0, 0.2, 1}, {1500, 0.2, 1}}, {1000}},
        {"settling within the first second after building: dropped", 1000, {{0, 0.2, 0.8}}, {}},
        {"later moves write", 1000, {{1200, 0.2, 0.8}}, {2200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        VirtualScheduler s;
        RangeDebouncer d(1000, c.warmUpMs, &s);
        QList<qint64> writes;
        d.onSettled = [&] { writes.append(s.now()); };
        for (const Move &m : c.moves) {
            // Times in a case are absolute and must not decrease, because the clock moves by the
            // difference.
            s.advance(m.at - s.now());
            d.changed(m.start, m.end);
        }
        s.advance(5000);
        EXPECT_EQ(writes, c.writes);
    }
}

TEST(RangeDebouncer, ACancelledWaitWritesNothing)
{
    VirtualScheduler s;
    RangeDebouncer d(1000, 0, &s);
    int writes = 0;
    d.onSettled = [&] { ++writes; };
    d.changed(0.1, 0.9);
    EXPECT_TRUE(d.isPending());
    s.advance(500);
    d.cancel();
    s.advance(2000);
    EXPECT_EQ(writes, 0);
    // Differs from the cancelled range, so this counts as a change and starts a fresh wait.
    d.changed(0.2, 0.9);
    s.advance(1000);
    EXPECT_EQ(writes, 1);
}

} // namespace
