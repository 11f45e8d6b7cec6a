#include "device/DeviceLine.h"

#include <algorithm>

DeviceLine::Turn DeviceLine::ask(DataManagerFamily family, Start start, Gone gone)
{
    const Turn turn = ++m_turns;
    if (m_gone && gone) {
        gone(turn);
        return turn;
    }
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
    // Taken out first: a turn told may ask again (told at once then), or
    // end another.
    QList<Asked> told;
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
    if (--m_owed[i].answers <= 0)
        m_owed.removeAt(i);
    return true;
}

bool DeviceLine::isOwed(const QByteArray &report, qint64 nowMs) const { return findOwed(report, nowMs) >= 0; }

void DeviceLine::asked(quint64 request)
{
    if (request != 0)
        m_owed.removeIf([request](const Owed &o) { return o.request == request; });
}

void DeviceLine::answeredInOrder()
{
    m_owed.removeIf([](const Owed &o) { return o.inOrder; });
}

bool DeviceLine::owes(qint64 nowMs) const
{
    return std::ranges::any_of(m_owed, [nowMs](const Owed &o) { return o.untilMs >= nowMs; });
}
