#include "support/TestSupport.h"

#include "platform/Scheduler.h"

#include <QObject>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QSignalSpy>
#include <QThread>
#include <atomic>
#include <memory>

TEST(VirtualScheduler, RunsTasksInTimeThenSchedulingOrder)
{
    VirtualScheduler s;
    QStringList log;
    s.schedule(20, [&] { log << "b"; });
    s.schedule(10, [&] { log << "a"; s.schedule(0, [&] { log << "a2"; }); });
    s.schedule(20, [&] { log << "c"; });
    s.advance(15);
    EXPECT_EQ(log, QStringList({"a", "a2"}));
    EXPECT_EQ(s.now(), 15);
    s.advance(5);
    EXPECT_EQ(log, QStringList({"a", "a2", "b", "c"}));
}

TEST(VirtualScheduler, CancelAndContextDropTasks)
{
    VirtualScheduler s;
    int runs = 0;
    const auto id = s.schedule(5, [&] { ++runs; });
    s.cancel(id);
    s.cancel(id); // harmless twice
    auto ctx = std::make_unique<QObject>();
    s.schedule(5, [&] { ++runs; }, ctx.get());
    ctx.reset();
    s.advance(10);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(s.pendingCount(), 0);
}

TEST_F(VirtualTimeTest, SchedulerTimerRepeatsAndStops)
{
    SchedulerTimer timer;
    QList<qint64> ticks;
    timer.setCallback([&] {
        ticks << scheduler.now();
        if (ticks.size() == 3)
            timer.stop();
    });
    timer.start(1000);
    scheduler.advance(10000);
    EXPECT_EQ(ticks, QList<qint64>({1000, 2000, 3000}));
    EXPECT_FALSE(timer.isActive());
}

TEST_F(VirtualTimeTest, SchedulerTimerSingleShotRestartAndDestruction)
{
    int fired = 0;
    {
        SchedulerTimer timer;
        timer.setSingleShot(true);
        timer.setCallback([&] { ++fired; });
        timer.start(1000);
        scheduler.advance(900);
        timer.start(1000); // restart pushes the expiry out
        scheduler.advance(900);
        EXPECT_EQ(fired, 0);
        scheduler.advance(100);
        EXPECT_EQ(fired, 1);
        EXPECT_FALSE(timer.isActive());
        timer.start(500);
    } // destroyed while pending: must never fire
    scheduler.advance(1000);
    EXPECT_EQ(fired, 1);
}

// A repeating poll keeps its ticks marked periodic at every re-arm; the
// other tasks, and a single-shot timer, are not.
TEST_F(VirtualTimeTest, APollTimersTicksAreMarkedPeriodic)
{
    SchedulerTimer poll(&scheduler);
    poll.setPeriodicPoll(true);
    poll.setCallback([] {});
    poll.start(15);
    SchedulerTimer once(&scheduler);
    once.setSingleShot(true);
    once.setPeriodicPoll(true);
    once.setCallback([] {});
    once.start(100);
    scheduler.schedule(40, [] {});
    EXPECT_EQ(scheduler.nextPeriodicDue(), 15);
    EXPECT_EQ(scheduler.nextDueExceptPeriodic(), 40);
    scheduler.advance(20);
    EXPECT_EQ(scheduler.nextPeriodicDue(), 10);
    EXPECT_EQ(scheduler.nextDueExceptPeriodic(), 20);
    scheduler.advance(25);
    EXPECT_EQ(scheduler.nextDueExceptPeriodic(), 55);
    poll.stop();
    EXPECT_EQ(scheduler.nextPeriodicDue(), -1);
    EXPECT_EQ(scheduler.nextDue(), 55);
}

TEST(QtScheduler, FiresOnTheEventLoop)
{
    QtScheduler s;
    QObject target;
    bool fired = false;
    s.schedule(1, [&] { fired = true; }, &target);
    QEventLoop loop;
    s.schedule(20, [&] { loop.quit(); });
    loop.exec();
    EXPECT_TRUE(fired);
}

// On the real event loop: tasks due together run in the order placed; a
// cancelled task, or one whose context has gone, never runs; a task may
// cancel another one due with it and place new ones; a task placed from a
// thread of its own runs on that thread.
TEST(QtScheduler, RunsWhatIsDueInOrderAndNothingCancelledOrWithoutItsContext)
{
    QtScheduler s;
    QStringList log;
    auto context = std::make_unique<QObject>();
    s.schedule(5, [&] { log << "a"; });
    const Scheduler::TaskId cancelled = s.schedule(5, [&] { log << "cancelled"; });
    s.schedule(5, [&] { log << "context gone"; }, context.get());
    Scheduler::TaskId later = 0;
    s.schedule(5, [&] {
        log << "b";
        s.cancel(later);
        s.schedule(0, [&] { log << "placed by b"; });
    });
    later = s.schedule(5, [&] { log << "cancelled by b"; });
    s.cancel(cancelled);
    s.cancel(cancelled); // harmless
    context.reset();

    QThread other;
    QObject onOther;
    onOther.moveToThread(&other);
    other.start();
    std::atomic<QThread *> ranOn = nullptr;
    QMetaObject::invokeMethod(&onOther, [&] { s.schedule(1, [&] { ranOn = QThread::currentThread(); }); },
                              Qt::QueuedConnection);

    // "placed by b" runs after every task due with b has run or been dropped.
    QDeadlineTimer deadline(5000);
    while ((!log.contains("placed by b") || !ranOn) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    other.quit();
    other.wait();
    EXPECT_EQ(log, QStringList({"a", "b", "placed by b"}));
    EXPECT_EQ(ranOn, &other);
}

TEST(VirtualScheduler, ATimerThatOutlivesItsSchedulerStopsHarmlessly)
{
    // Overlays and pages can outlive the scheduler of the test or run that
    // started their timers; stopping or destroying them later must not
    // reach into the scheduler that is gone.
    auto timer = std::make_unique<SchedulerTimer>();
    {
        VirtualScheduler s;
        timer->setScheduler(&s);
        timer->start(1000);
        EXPECT_TRUE(timer->isActive());
    }
    timer->stop();
    EXPECT_FALSE(timer->isActive());
    timer.reset();
}
