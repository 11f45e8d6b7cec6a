#include "platform/Scheduler.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTimer>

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

struct QtScheduler::Impl {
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
