// The one-at-a-time queue of a keyboard's saves, macro operations, profile
// writes and answer turns: order, one end each, ends during a start, the
// caller gone, the owner's end.

#include "keyboard/TurnQueue.h"

#include <QObject>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Operations whose ends the test gives by hand; each writes what happened
// to `log` ("start a", "settle a ok", "done a ok", "unheard a").
struct Ops {
    QStringList log;
    // Copies of the end callbacks by operation name, kept so that a test can call one long after
    // its start returned, or after the queue is gone.
    QHash<QString, TurnQueue::End> ends;

    // The callbacks keep a pointer to this object, so it has to outlive the queue that holds them.
    TurnQueue::Operation op(const QString &name, QObject *context, bool endsAtOnce = false, bool ok = true)
    {
        return {
            .start = [this, name, endsAtOnce, ok](const TurnQueue::End &end) {
                log << QStringLiteral("start ") + name;
                // Ends inside its own start, before the call to run has returned. Nothing is
                // stored in `ends` then, so such an operation can't be ended again by name.
                if (endsAtOnce)
                    return end(ok, ok ? QString() : QStringLiteral("refused"));
                ends.insert(name, end);
            },
            .settle = [this, name](bool ok, const QString &) {
                // Only the outcome is logged here, while done logs the error text: one failure
                // reads "settle a failed", then "done a refused".
                log << QStringLiteral("settle %1 %2").arg(name, ok ? "ok" : "failed");
            },
            .context = context,
            .done = [this, name](bool ok, const QString &error) {
                log << QStringLiteral("done %1 %2").arg(name, ok ? QStringLiteral("ok") : error);
            },
            .unheardFailure = [this, name](const QString &) { log << QStringLiteral("unheard ") + name; },
        };
    }
    // Call it only for an operation that has started and was held. The entry stays in the hash, so
    // the same end can be given twice.
    void end(const QString &name, bool ok = true) { ends.value(name)(ok, ok ? QString() : QStringLiteral("refused")); }
};

TEST(TurnQueue, RunsOneAtATimeAndTellsEachOnce)
{
    const struct {
        const char *name;
        std::function<void(TurnQueue &, Ops &, QObject &)> act;
        QStringList log;
    } rows[] = {
        {"the second waits for the first, in the order asked",
         [](TurnQueue &q, Ops &o, QObject &c) {
             q.run(o.op("a", &c));
             q.run(o.op("b", &c));
             o.log << "asked";
             o.end("a");
             o.end("b");
         },
         {"start a", "asked", "settle a ok", "done a ok", "start b", "settle b ok", "done b ok"}},
        {"a second end, or an end after the next started, changes nothing",
         [](TurnQueue &q, Ops &o, QObject &c) {
             q.run(o.op("a", &c));
             q.run(o.op("b", &c));
             // The first call fails a and starts b at once, so the second arrives while b is
             // running and must not be taken for b's end.
             const TurnQueue::End a = o.ends.value("a");
             a(false, QStringLiteral("refused"));
             a(true, {});
             o.end("b");
         },
         {"start a", "settle a failed", "done a refused", "start b", "settle b ok", "done b ok"}},
        {"ends during their start: the next ones still start, in order",
         [](TurnQueue &q, Ops &o, QObject &c) {
             // The refusal of a does not stop the queue: a and b each start and end within their
             // own run call, and c is then held until ended by hand.
             q.run(o.op("a", &c, true, false));
             q.run(o.op("b", &c, true));
             q.run(o.op("c", &c));
             o.end("c");
         },
         {"start a", "settle a failed", "done a refused", "start b", "settle b ok", "done b ok", "start c",
          "settle c ok", "done c ok"}},
        {"asked while an end is told: waits behind those queued",
         [](TurnQueue &q, Ops &o, QObject &c) {
             TurnQueue::Operation a = o.op("a", &c);
             a.done = [&q, &o, &c](bool, const QString &) {
                 o.log << "done a";
                 // Although c would end at once, it doesn't start here: "c asked" is logged before
                 // "start b", so the queue starts nothing until this callback returns, and then
                 // takes b first.
                 q.run(o.op("c", &c, true));
                 o.log << "c asked";
             };
             q.run(std::move(a));
             q.run(o.op("b", &c));
             o.end("a");
             o.end("b");
         },
         {"start a", "settle a ok", "done a", "c asked", "start b", "settle b ok", "done b ok", "start c",
          "settle c ok", "done c ok"}},
        {"the caller gone: settled all the same, a failure told without it",
         [](TurnQueue &q, Ops &o, QObject &) {
             auto gone = std::make_unique<QObject>();
             q.run(o.op("a", gone.get()));
             q.run(o.op("b", gone.get()));
             // Both callers go while a is running and b waits. Operation b is started all the
             // same, and its failure goes to unheardFailure in place of done.
             gone.reset();
             o.end("a");
             o.end("b", false);
         },
         {"start a", "settle a ok", "start b", "settle b failed", "unheard b"}},
        {"withdrawn while waiting: never started, nobody told",
         [](TurnQueue &q, Ops &o, QObject &c) {
             q.run(o.op("a", &c));
             const quint64 b = q.run(o.op("b", &c));
             EXPECT_TRUE(q.withdraw(b));
             // The running operation can't be withdrawn. Its id is that of a, as b was only
             // waiting; 0 stands in if nothing runs.
             EXPECT_FALSE(q.withdraw(q.running().value_or(0)));
             o.end("a");
         },
         {"start a", "settle a ok", "done a ok"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Declared before the queue, so destroyed after it: callbacks made while the queue is torn
        // down still find the log and the caller.
        Ops o;
        QObject caller;
        TurnQueue q(QStringLiteral("lost"));
        row.act(q, o, caller);
        EXPECT_EQ(o.log, row.log);
        EXPECT_FALSE(q.isBusy());
    }
}

// The owner ends: the operation out and those waiting end failed, each
// caller still there told once; a late end then changes nothing.
TEST(TurnQueue, TheOwnersEndFailsTheRest)
{
    Ops o;
    QObject caller;
    auto gone = std::make_unique<QObject>();
    auto q = std::make_unique<TurnQueue>(QStringLiteral("lost"));
    q->run(o.op("a", &caller));
    q->run(o.op("b", gone.get()));
    q->run(o.op("c", &caller));
    // The count takes in the running operation: a is out, b and c wait.
    EXPECT_EQ(q->pending(), 3);
    gone.reset();
    // A copy taken now, because it is called after the queue is destroyed.
    const TurnQueue::End a = o.ends.value("a");
    q.reset();
    a(true, {});
    // No "settle" line appears for the operations the owner's end cuts off, and b, whose caller
    // had gone, gets no line at all, not even "unheard b".
    EXPECT_EQ(o.log, (QStringList{"start a", "done a lost", "done c lost"}));
}

} // namespace
