#include "device/ControllerAnswers.h"

#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

#include <algorithm>

void ControllerAnswers::await(qint32 deviceId, Wait wait)
{
    if (wait.status == okStatus)
        asked(deviceId, wait.command, wait.offset);
    m_waits[deviceId].append(std::move(wait));
}

void ControllerAnswers::asked(qint32 deviceId, quint16 command, std::optional<quint32> offset)
{
    // A request like one given up: the first of their answers is its own.
    if (const auto it = m_owed.find(deviceId); it != m_owed.end()) {
        it->removeIf([&](const Owed &o) { return o.command == command && o.offset == offset; });
        if (it->isEmpty())
            m_owed.erase(it);
    }
}

void ControllerAnswers::owe(qint32 deviceId, quint16 command, std::optional<quint32> offset, int answers,
                            qint64 untilMs)
{
    if (answers > 0)
        m_owed[deviceId].append(Owed{.command = command, .offset = offset, .answers = answers, .untilMs = untilMs});
}

qsizetype ControllerAnswers::findOwed(qint32 deviceId, quint16 status, quint16 command, quint32 offset) const
{
    const auto it = m_owed.constFind(deviceId);
    if (it == m_owed.cend() || (status != okStatus && status != errorStatus) || command == 0)
        return -1;
    const qint64 now = m_now ? m_now() : 0;
    for (qsizetype i = 0; i < it->size(); ++i) {
        const Owed &o = it->at(i);
        if (o.command != command || (m_now && o.untilMs < now))
            continue;
        if (status == okStatus && o.offset && *o.offset != offset)
            continue;
        return i;
    }
    return -1;
}

bool ControllerAnswers::takeOwed(qint32 deviceId, quint16 status, quint16 command, quint32 offset)
{
    const qsizetype i = findOwed(deviceId, status, command, offset);
    if (i < 0)
        return false;
    QList<Owed> &owed = m_owed[deviceId];
    if (--owed[i].answers <= 0)
        owed.removeAt(i);
    const qint64 now = m_now ? m_now() : 0;
    owed.removeIf([&](const Owed &o) { return m_now && o.untilMs < now; });
    if (owed.isEmpty())
        m_owed.remove(deviceId);
    return true;
}

void ControllerAnswers::drop(const void *owner)
{
    for (auto it = m_waits.begin(); it != m_waits.end();) {
        it->removeIf([owner](const Wait &w) { return w.owner == owner; });
        it = it->isEmpty() ? m_waits.erase(it) : std::next(it);
    }
}

void ControllerAnswers::dropDevice(qint32 deviceId)
{
    m_waits.remove(deviceId);
    m_owed.remove(deviceId);
}

qsizetype ControllerAnswers::find(qint32 deviceId, quint16 status, quint16 command, quint32 offset) const
{
    const bool error = status == errorStatus;
    const auto it = m_waits.constFind(deviceId);
    if (it == m_waits.cend())
        return -1;
    const QList<Wait> &waits = *it;
    if (error && command == 0)
        return waits.size() == 1 ? 0 : -1;
    for (qsizetype i = 0; i < waits.size(); ++i) {
        const Wait &w = waits.at(i);
        if (w.command != command || (!error && w.status != status))
            continue;
        // An error answer names the command, not always the offset.
        if (!error && w.offset && *w.offset != offset)
            continue;
        return i;
    }
    return -1;
}

ControllerAnswers::Heard ControllerAnswers::answer(qint32 deviceId, quint16 command, quint32 offset,
                                                   const QByteArray &payload, quint16 status)
{
    if (status == okStatus && takeOwed(deviceId, okStatus, command, offset))
        return Heard::Owed;
    if (!awaits(deviceId))
        return Heard::NotAwaited;
    const qsizetype i = find(deviceId, status == errorStatus ? okStatus : status, command, offset);
    if (i < 0)
        return Heard::Foreign;
    QList<Wait> &waits = m_waits[deviceId];
    const Wait w = waits.takeAt(i);
    if (waits.isEmpty())
        m_waits.remove(deviceId);
    answeredInOrder(deviceId);
    if (w.answered)
        w.answered(payload);
    return Heard::Taken;
}

ControllerAnswers::Heard ControllerAnswers::error(qint32 deviceId, quint16 command)
{
    if (takeOwed(deviceId, errorStatus, command, 0))
        return Heard::Owed;
    if (!awaits(deviceId))
        return Heard::NotAwaited;
    const qsizetype i = find(deviceId, errorStatus, command, 0);
    if (i < 0)
        return Heard::Foreign;
    QList<Wait> &waits = m_waits[deviceId];
    const Wait w = waits.takeAt(i);
    if (waits.isEmpty())
        m_waits.remove(deviceId);
    answeredInOrder(deviceId);
    if (w.refused)
        w.refused();
    return Heard::Taken;
}

bool ControllerAnswers::takes(qint32 deviceId, const QByteArray &report) const
{
    if (!awaits(deviceId) || report.size() < 2 + GamepadHeader::size)
        return false;
    const auto h = GamepadHeader::fromBytes(GlobalTool::clampedSubdata(report, 2, GamepadHeader::size));
    if (!h || (h->cmd != okStatus && h->cmd != errorStatus))
        return false;
    if (findOwed(deviceId, h->cmd, h->cmdParams, h->offset) >= 0)
        return false;
    return find(deviceId, h->cmd, h->cmdParams, h->offset) >= 0;
}

bool ControllerAnswers::isForeign(qint32 deviceId, const QByteArray &report) const
{
    if (report.size() < 2 + GamepadHeader::size)
        return false;
    const auto h = GamepadHeader::fromBytes(GlobalTool::clampedSubdata(report, 2, GamepadHeader::size));
    if (!h || (h->cmd != okStatus && h->cmd != errorStatus))
        return false;
    // Owed to a request given up: it ends nothing.
    if (findOwed(deviceId, h->cmd, h->cmdParams, h->offset) >= 0)
        return true;
    if (!awaits(deviceId))
        return false;
    // An acknowledgement of a device whose waits are all for answers of
    // another kind (a boot answer, the dock's version) is no other
    // request's: it ends the device's pending request as it would with no
    // wait out.
    if (h->cmd == okStatus
        && std::ranges::none_of(m_waits.value(deviceId), [](const Wait &w) { return w.status == okStatus; }))
        return false;
    return find(deviceId, h->cmd, h->cmdParams, h->offset) < 0;
}
