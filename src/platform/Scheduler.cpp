#include "platform/Scheduler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

namespace {
Scheduler *g_override = nullptr;
}

Scheduler *Scheduler::instance()
{
    if (g_override)
        return g_override;
    static QtScheduler qtScheduler;
    return &qtScheduler;
}

void Scheduler::setInstance(Scheduler *s) { g_override = s; }

// --- QtScheduler ------------------------------------------------------------

// The tasks scheduled on the thread the scheduler was made on: each is a
// timer of this one object, so placing a task makes no timer object and
// cancelling one deletes nothing later (a request's time-out is placed and
// cancelled at every sending).
class QtSchedulerTimerHost final : public QObject
{
public:
    struct Task {
        Scheduler::TaskId id;
        std::function<void()> fn;
        QPointer<QObject> guard;
        bool hasContext;
    };

    Scheduler::TaskId place(Scheduler::TaskId id, int ms, std::function<void()> fn, QObject *context)
    {
        const int timer = startTimer(qMax(0, ms), Qt::PreciseTimer);
        if (timer == 0)
            return 0;
        m_tasks.insert(timer, Task{id, std::move(fn), QPointer<QObject>(context), context != nullptr});
        m_timerOf.insert(id, timer);
        return id;
    }
    bool cancel(Scheduler::TaskId id)
    {
        const auto it = m_timerOf.find(id);
        if (it == m_timerOf.end())
            return false;
        const int timer = *it;
        m_timerOf.erase(it);
        killTimer(timer);
        m_tasks.remove(timer);
        return true;
    }

protected:
    void timerEvent(QTimerEvent *event) override
    {
        const int timer = event->timerId();
        killTimer(timer);
        const auto it = m_tasks.find(timer);
        if (it == m_tasks.end())
            return;
        Task task = std::move(*it);
        m_tasks.erase(it);
        m_timerOf.remove(task.id);
        if (task.hasContext && !task.guard)
            return;
        // The task may schedule, cancel or destroy the scheduler itself:
        // nothing of this object is touched after it.
        task.fn();
    }

private:
    QHash<int, Task> m_tasks;
    QHash<Scheduler::TaskId, int> m_timerOf;
};

struct QtScheduler::Impl {
    QtSchedulerTimerHost host; // lives on the thread the scheduler was made on
    // Tasks placed from another thread, each a timer of that thread's own.
    QHash<TaskId, QTimer *> timers;
    TaskId next = 1;
    QElapsedTimer clock;
};

QtScheduler::QtScheduler() : d(new Impl) { d->clock.start(); }

QtScheduler::~QtScheduler()
{
    for (QTimer *t : std::as_const(d->timers))
        delete t;
    delete d;
}

Scheduler::TaskId QtScheduler::schedule(int ms, std::function<void()> fn, QObject *context)
{
    const TaskId id = d->next++;
    if (QThread::currentThread() == d->host.thread() && d->host.place(id, ms, fn, context))
        return id;
    auto *timer = new QTimer;
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QPointer<QObject> guard(context);
    const bool hasContext = context != nullptr;
    QObject::connect(timer, &QTimer::timeout, timer, [this, id, fn = std::move(fn), guard, hasContext]() {
        QTimer *t = d->timers.take(id);
        if (t)
            t->deleteLater();
        if (hasContext && !guard)
            return;
        fn();
    });
    d->timers.insert(id, timer);
    timer->start(qMax(0, ms));
    return id;
}

void QtScheduler::cancel(TaskId id)
{
    if (d->host.thread() == QThread::currentThread() && d->host.cancel(id))
        return;
    if (QTimer *t = d->timers.take(id)) {
        t->stop();
        t->deleteLater();
    }
}

qint64 QtScheduler::now() const { return d->clock.elapsed(); }

// --- VirtualScheduler ---------------------------------------------------------

Scheduler::TaskId VirtualScheduler::schedule(int ms, std::function<void()> fn, QObject *context)
{
    const TaskId id = m_next++;
    const qint64 due = m_now + qMax(0, ms);
    Task task{std::move(fn), QPointer<QObject>(context), context != nullptr};
    m_tasks.emplace(std::make_pair(due, id), std::move(task));
    m_due.emplace(id, due);
    return id;
}

void VirtualScheduler::cancel(TaskId id)
{
    auto it = m_due.find(id);
    if (it == m_due.end())
        return;
    m_tasks.erase(std::make_pair(it->second, id));
    m_due.erase(it);
}

void VirtualScheduler::markPeriodic(TaskId id)
{
    if (auto it = m_due.find(id); it != m_due.end())
        m_tasks.at(std::make_pair(it->second, id)).periodic = true;
}

void VirtualScheduler::advance(qint64 ms)
{
    const qint64 target = m_now + qMax<qint64>(0, ms);
    while (!m_tasks.empty()) {
        auto it = m_tasks.begin();
        if (it->first.first > target)
            break;
        m_now = it->first.first;
        Task task = std::move(it->second);
        m_due.erase(it->first.second);
        m_tasks.erase(it);
        if (task.hasContext && !task.context)
            continue;
        task.fn();
    }
    m_now = target;
}

void VirtualScheduler::runUntilIdle(qint64 limitMs)
{
    const qint64 end = m_now + limitMs;
    while (!m_tasks.empty()) {
        const qint64 due = m_tasks.begin()->first.first;
        if (due > end)
            break;
        advance(due - m_now);
    }
}

qint64 VirtualScheduler::nextDue() const
{
    if (m_tasks.empty())
        return -1;
    return m_tasks.begin()->first.first - m_now;
}

namespace {

template<typename Tasks>
qint64 firstDue(const Tasks &tasks, qint64 now, bool periodic)
{
    for (const auto &[key, task] : tasks)
        if (task.periodic == periodic)
            return key.first - now;
    return -1;
}

} // namespace

qint64 VirtualScheduler::nextDueExceptPeriodic() const { return firstDue(m_tasks, m_now, false); }

qint64 VirtualScheduler::nextPeriodicDue() const { return firstDue(m_tasks, m_now, true); }

// --- SchedulerTimer -------------------------------------------------------------

void SchedulerTimer::start()
{
    stop();
    Scheduler *scheduler = sched();
    m_taskScheduler = scheduler->lifetime();
    std::weak_ptr<SchedulerTimer *> weak = m_self;
    m_task = scheduler->schedule(m_interval, [weak]() {
        if (auto self = weak.lock())
            (*self)->fire();
    });
    if (m_periodicPoll && !m_singleShot)
        scheduler->markPeriodic(m_task);
}

void SchedulerTimer::stop()
{
    if (m_task) {
        if (auto scheduler = m_taskScheduler.lock())
            (*scheduler)->cancel(m_task);
    }
    m_task = 0;
}

void SchedulerTimer::fire()
{
    m_task = 0;
    if (!m_singleShot)
        start();
    // The callback may stop, restart or even destroy this timer.
    if (m_fn) {
        auto fn = m_fn;
        fn();
    }
}
