#pragma once

#include "device/PavlinCmd.h"

#include <QByteArray>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

// A keyboard's light packets (the effect switch, an effect's record), held
// by an object that outlives the light pages: the device hub, or the
// family's reply hub. They go out one at a time, in the order asked; each
// answered one waits for its answer before the next. A refused or
// unanswered one ends alone: those queued after it still go out (each is
// a change of its own). A page only adds packets and watches their ends (a
// connection with the page as context), so leaving the page never drops a
// packet it asked for; a failure that no page hears is told on the page
// shown, once for the packets out or queued together. GUI thread only.
class KeyboardLedWrites : public QObject
{
    Q_OBJECT
public:
    // Writes one packet (header and payload). A keyboard that answers its
    // light packets returns true and calls `done` once: true taken, false
    // refused, unanswered or gone; one that does not returns false and never
    // calls `done`. It must not reach a page: it runs when the page is gone.
    using Answer = std::function<void(bool ok)>;
    using Sender = std::function<bool(PavlinCmd cmd, const QByteArray &packet, Answer done)>;

    static KeyboardLedWrites *of(QObject *owner);

    void send(PavlinCmd cmd, quint32 offset, const QByteArray &payload, Sender sender);
    bool isBusy() const { return m_out || !m_queue.isEmpty(); }

    // The packets not ended yet (the one out first), as offset and payload:
    // what the keyboard holds once they are taken.
    struct Pending {
        quint32 offset;
        QByteArray payload;
    };
    QList<Pending> pending() const;

    // While `ended` is heard: the packet failed after another failure of
    // the packets out or queued with it, which was told already.
    bool repeatsAFailure() const { return m_repeatedFailure; }

    // The text a failure is told with.
    static QString failedText() { return QStringLiteral("灯光保存失败"); }

signals:
    // The packet of `payload` at `offset` ended (answered ones only).
    void ended(quint32 offset, const QByteArray &payload, bool ok);

private:
    explicit KeyboardLedWrites(QObject *owner) : QObject(owner) {}
    struct Write {
        PavlinCmd cmd;
        quint32 offset;
        QByteArray payload;
        Sender sender;
    };
    void next();
    void finish(const Write &w, bool ok);

    QList<Write> m_queue;
    bool m_out = false;
    std::optional<Write> m_current;
    // A failure of the packets out or queued together was told already.
    bool m_failureTold = false;
    bool m_repeatedFailure = false;
};
