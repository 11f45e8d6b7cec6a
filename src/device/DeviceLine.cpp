/*
 * Keeps two coupled records for one device: a queue of turns, and a list of answers that may still
 * arrive for requests already over. ask(), end() and deviceGone() all funnel into next(), which
 * starts the front turn whenever none is out. Every change that can shorten the list of owed
 * answers leads to releaseAfterOwed(), by a direct call or by its lapse task, and that is what
 * lets requests parked by afterOwed() go. Callbacks can re-enter the line, so state is settled
 * before they run.
 */
#include "device/DeviceLine.h"

#include "platform/Scheduler.h"

#include <algorithm>

DeviceLine::~DeviceLine()
{
    *m_alive = false;
    // m_clock is a plain pointer; the weak reference shows whether it still points at a living
    // scheduler, so it is tested before each cancel.
    if (m_lapseTask && !m_clockAlive.expired())
        m_clock->cancel(m_lapseTask);
}

DeviceLine::Turn DeviceLine::ask(DataManagerFamily family, Start start, Gone gone)
{
    // Counting starts at 1, so 0 is never handed out as a turn.
    const Turn turn = ++m_turns;
    if (m_gone && gone) {
        gone(turn);
        return turn;
    }
    // Queued even when the line is free: next() then starts it before ask() returns.
    m_waiting.append(Asked{.turn = turn, .family = family, .start = std::move(start), .gone = std::move(gone)});
    next();
    return turn;
}

void DeviceLine::deviceGone()
{
    if (m_gone)
        return;
    m_gone = true;
    // Nothing owed by a device gone will come.
    m_owed.clear();
    // With the owed list just emptied, every parked request is let go here, as a task on the
    // clock.
    releaseAfterOwed();
    // Taken out first: a turn told may ask again (told at once then), or
    // end another.
    QList<Asked> told;
    // m_out is cleared before the handler runs, so an end() for that turn from inside it finds
    // nothing.
    if (m_out && m_out->gone)
        told.append(*std::exchange(m_out, std::nullopt));
    for (auto it = m_waiting.begin(); it != m_waiting.end();) {
        if (it->gone) {
            told.append(std::move(*it));
            it = m_waiting.erase(it);
        } else {
            ++it;
        }
    }
    for (const Asked &a : told)
        a.gone(a.turn);
    // Turns asked without a gone handler are still queued and may start now.
    next();
}

void DeviceLine::end(Turn turn)
{
    if (m_out && m_out->turn == turn) {
        m_out.reset();
        next();
        return;
    }
    m_waiting.removeIf([turn](const Asked &a) { return a.turn == turn; });
}

std::optional<DataManagerFamily> DeviceLine::holder() const
{
    return m_out ? std::optional<DataManagerFamily>(m_out->family) : std::nullopt;
}

void DeviceLine::next()
{
    // A start that calls end() re-enters here; returning leaves the next turn to the outer loop
    // and keeps the stack flat.
    if (m_advancing)
        return;
    m_advancing = true;
    while (!m_out && !m_waiting.isEmpty()) {
        m_out = m_waiting.takeFirst();
        const Turn turn = m_out->turn;
        // A copy: the turn may end within its start, and the entry goes then.
        const Start start = m_out->start;
        if (start)
            start(turn);
        else
            end(turn);
    }
    m_advancing = false;
}

void DeviceLine::owe(Owed owed)
{
    if (owed.matches && owed.answers > 0 && !m_gone)
        m_owed.append(std::move(owed));
}

qsizetype DeviceLine::findOwed(const QByteArray &report, qint64 nowMs) const
{
    for (qsizetype i = 0; i < m_owed.size(); ++i) {
        const Owed &o = m_owed.at(i);
        if (o.untilMs >= nowMs && o.matches(report))
            return i;
    }
    return -1;
}

bool DeviceLine::takeOwed(const QByteArray &report, qint64 nowMs)
{
    m_owed.removeIf([nowMs](const Owed &o) { return o.untilMs < nowMs; });
    const qsizetype i = findOwed(report, nowMs);
    if (i < 0)
        return false;
    // An entry with answers = 2 survives the first matching report and is removed by the second;
    // only removal can release a waiter.
    if (--m_owed[i].answers <= 0) {
        m_owed.removeAt(i);
        releaseAfterOwed();
    }
    return true;
}

bool DeviceLine::isOwed(const QByteArray &report, qint64 nowMs) const { return findOwed(report, nowMs) >= 0; }

void DeviceLine::asked(quint64 request)
{
    // Unnamed entries carry request 0, so without this test a 0 would wipe all of them.
    if (request != 0 && m_owed.removeIf([request](const Owed &o) { return o.request == request; }) > 0)
        releaseAfterOwed();
}

void DeviceLine::answeredInOrder()
{
    if (m_owed.removeIf([](const Owed &o) { return o.inOrder; }) > 0)
        releaseAfterOwed();
}

bool DeviceLine::owes(qint64 nowMs) const
{
    return std::ranges::any_of(m_owed, [nowMs](const Owed &o) { return o.untilMs >= nowMs; });
}

bool DeviceLine::isAlike(const Owed &o, quint64 request)
{
    if (request == 0)
        return false;
    return o.alike ? o.alike(request) : o.request == request;
}

bool DeviceLine::owesLike(quint64 request, qint64 nowMs) const
{
    return std::ranges::any_of(m_owed, [request, nowMs](const Owed &o) {
        return o.untilMs >= nowMs && isAlike(o, request);
    });
}

bool DeviceLine::afterOwed(quint64 request, Scheduler *clock, std::function<void()> go)
{
    if (!go)
        return false;
    if (!clock || m_gone || !owesLike(request, clock->now())) {
        go();
        return false;
    }
    // One clock serves all waiters; a different one takes over those already parked, and the final
    // call here sets the lapse task anew on it.
    if (m_clock != clock) {
        if (m_lapseTask && !m_clockAlive.expired())
            m_clock->cancel(m_lapseTask);
        m_lapseTask = 0;
        m_clock = clock;
        m_clockAlive = clock->lifetime();
    }
    m_afterOwed.append(AfterOwed{.request = request, .go = std::move(go)});
    releaseAfterOwed();
    return true;
}

void DeviceLine::releaseAfterOwed()
{
    if (m_afterOwed.isEmpty())
        return;
    if (m_clockAlive.expired()) {
        // The clock they waited on has gone, and with it whoever waited.
        m_afterOwed.clear();
        m_lapseTask = 0;
        return;
    }
    const qint64 now = m_clock->now();
    m_owed.removeIf([now](const Owed &o) { return o.untilMs < now; });
    QList<std::function<void()>> going;
    // The earliest time one still waiting is let go: when the last entry
    // it waits for lapses.
    std::optional<qint64> lapse;
    for (auto it = m_afterOwed.begin(); it != m_afterOwed.end();) {
        std::optional<qint64> last;
        for (const Owed &o : std::as_const(m_owed))
            if (isAlike(o, it->request))
                last = std::max(last.value_or(o.untilMs), o.untilMs);
        if (!last) {
            going.append(std::move(it->go));
            it = m_afterOwed.erase(it);
            continue;
        }
        // A waiter needs its last alike entry gone, the task the earliest such waiter. At now =
        // 1000, one waiting on 1200 and 1500 and another on 1300 give lapse = 1300 and a delay of
        // 301; at 1301 the 1300 entry counts as past.
        lapse = std::min(lapse.value_or(*last), *last);
        ++it;
    }
    // At most one lapse task is pending: the old one is dropped before a new time is set.
    if (m_lapseTask)
        m_clock->cancel(std::exchange(m_lapseTask, 0));
    if (lapse) {
        // Owed while its time is not past: let go just after it.
        const std::weak_ptr<bool> alive = m_alive;
        m_lapseTask = m_clock->schedule(int(*lapse - now + 1), [this, alive] {
            if (alive.expired())
                return;
            m_lapseTask = 0;
            releaseAfterOwed();
        });
    }
    if (going.isEmpty())
        return;
    // Each goes as a task of its own: what let it go (an answer being
    // handed out, the device's removal) has ended by then.
    m_clock->schedule(0, [going = std::move(going)] {
        for (const std::function<void()> &go : going)
            go();
    });
}
