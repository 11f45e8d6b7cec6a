#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

class DeviceHub;

// The turns on the Pavlin keyboard's answer slots of one device hub. Each
// owner that installs its handlers in those slots (the profile writes, the
// macro operations, the per-key colour write) takes a turn first and gives
// it back once its operation ended: a turn starts at once when none is
// held, else when the turns before it were given back, in the order asked.
// So two operations never take each other's answers; each still ends and
// is told on its own. GUI thread only.
class PavlinAnswerTurn : public QObject
{
    Q_OBJECT
public:
    // The turns of `hub` (made on first use, a child of it); null without a hub.
    static PavlinAnswerTurn *of(DeviceHub *hub);

    // Runs `start` when the turn comes (at once when none is held); the
    // returned ticket gives the turn back, or withdraws it while it waits.
    // `start` is not run once `context` is gone (its turn is then given back).
    quint64 take(QObject *context, std::function<void()> start);
    void giveBack(quint64 ticket);

    bool isHeld() const { return m_holder.has_value(); }

private:
    struct Waiting {
        quint64 ticket = 0;
        QPointer<QObject> context;
        std::function<void()> start;
    };
    explicit PavlinAnswerTurn(DeviceHub *hub);
    void next();

    quint64 m_tickets = 0;
    std::optional<quint64> m_holder;
    QList<Waiting> m_waiting;
};
