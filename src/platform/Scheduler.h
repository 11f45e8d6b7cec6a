#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <map>
#include <memory>

// Every resend, time-out and poll of the program goes through a Scheduler.
// The product runs on QtScheduler (QTimer); tests install a VirtualScheduler
// and move time by hand, so "resent at 2, 4 and 6 s" is asserted exactly
// and a seven-second time-out takes no time at all.
class Scheduler
{
public:
    using TaskId = quint64;
    virtual ~Scheduler() = default;

    // Runs `fn` once after `ms` milliseconds on the GUI thread. When
    // `context` is given and is destroyed first, the task is dropped.
    virtual TaskId schedule(int ms, std::function<void()> fn, QObject *context = nullptr) = 0;
    // Cancelling an unknown or finished task is harmless.
    virtual void cancel(TaskId id) = 0;
    // Milliseconds on this scheduler's clock.
    virtual qint64 now() const = 0;
    // Marks a pending task as one tick of a periodic poll (live input, an
    // animation frame): work that never ends on its own, so a wait for the
    // program to go quiet does not wait for it. Only the virtual clock keeps
    // the mark.
    virtual void markPeriodic(TaskId) {}

    // The scheduler every component uses unless given another one.
    static Scheduler *instance();
    // Installs `s` (tests); nullptr restores the Qt scheduler.
    static void setInstance(Scheduler *s);

    // Expires when this scheduler is destroyed, so a timer that outlives the
    // scheduler its task was placed on leaves it alone.
    std::weak_ptr<Scheduler *> lifetime() const { return m_self; }

private:
    std::shared_ptr<Scheduler *> m_self = std::make_shared<Scheduler *>(this);
};

class QtScheduler final : public Scheduler
{
public:
    QtScheduler();
    ~QtScheduler() override;
    TaskId schedule(int ms, std::function<void()> fn, QObject *context = nullptr) override;
    void cancel(TaskId id) override;
    qint64 now() const override;

private:
    struct Impl;
    Impl *d;
};

// Virtual time for tests: nothing runs until advance() moves the clock.
class VirtualScheduler final : public Scheduler
{
public:
    TaskId schedule(int ms, std::function<void()> fn, QObject *context = nullptr) override;
    void cancel(TaskId id) override;
    qint64 now() const override { return m_now; }
    void markPeriodic(TaskId id) override;

    // Moves the clock forward by `ms`, running every task that falls due, in
    // time order (tasks scheduled by tasks run too if they fall due).
    void advance(qint64 ms);
    // Runs the tasks due now (zero-delay tasks included).
    void runDue() { advance(0); }
    // Advances to each next task until none is left or `limitMs` has passed.
    void runUntilIdle(qint64 limitMs = 3600 * 1000);
    int pendingCount() const { return int(m_tasks.size()); }
    // Milliseconds until the next task, or -1 when none is waiting.
    qint64 nextDue() const;
    // The same for the tasks not marked periodic, and for those marked.
    qint64 nextDueExceptPeriodic() const;
    qint64 nextPeriodicDue() const;

private:
    struct Task {
        std::function<void()> fn;
        QPointer<QObject> context;
        bool hasContext = false;
        bool periodic = false;
    };
    // Ordered by (due time, id) so ties run in scheduling order.
    std::map<std::pair<qint64, TaskId>, Task> m_tasks;
    std::map<TaskId, qint64> m_due;
    qint64 m_now = 0;
    TaskId m_next = 1;
};

// A restartable timer on the scheduler, shaped like QTimer. It cancels its
// task when stopped, restarted or destroyed.
class SchedulerTimer
{
public:
    explicit SchedulerTimer(Scheduler *scheduler = nullptr) : m_scheduler(scheduler) {}
    ~SchedulerTimer() { stop(); }
    SchedulerTimer(const SchedulerTimer &) = delete;
    SchedulerTimer &operator=(const SchedulerTimer &) = delete;

    void setScheduler(Scheduler *s) { stop(); m_scheduler = s; }
    void setSingleShot(bool single) { m_singleShot = single; }
    bool isSingleShot() const { return m_singleShot; }
    void setInterval(int ms) { m_interval = ms; }
    int interval() const { return m_interval; }
    void setCallback(std::function<void()> fn) { m_fn = std::move(fn); }

    void start(int ms) { m_interval = ms; start(); }
    void start();
    void stop();
    bool isActive() const { return m_task != 0; }
    // A repeating timer that polls (see Scheduler::markPeriodic).
    void setPeriodicPoll(bool poll) { m_periodicPoll = poll; }

private:
    Scheduler *sched() const { return m_scheduler ? m_scheduler : Scheduler::instance(); }
    void fire();

    Scheduler *m_scheduler = nullptr;
    std::weak_ptr<Scheduler *> m_taskScheduler;
    std::function<void()> m_fn;
    Scheduler::TaskId m_task = 0;
    int m_interval = 0;
    bool m_singleShot = false;
    bool m_periodicPoll = false;
    // Shared with the pending task so a fire after destruction is a no-op.
    std::shared_ptr<SchedulerTimer *> m_self = std::make_shared<SchedulerTimer *>(this);
};
