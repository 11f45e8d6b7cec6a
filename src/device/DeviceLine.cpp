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

void DeviceLine::owe(std::function<bool(const QByteArray &)> matches, qint64 untilMs)
{
    if (matches)
        m_owed.append(Owed{.matches = std::move(matches), .untilMs = untilMs});
}

bool DeviceLine::takeOwed(const QByteArray &report, qint64 nowMs)
{
    m_owed.removeIf([nowMs](const Owed &o) { return o.untilMs < nowMs; });
    for (qsizetype i = 0; i < m_owed.size(); ++i) {
        if (m_owed.at(i).matches(report)) {
            m_owed.removeAt(i);
            return true;
        }
    }
    return false;
}

bool DeviceLine::owes(qint64 nowMs) const
{
    return std::ranges::any_of(m_owed, [nowMs](const Owed &o) { return o.untilMs >= nowMs; });
}
