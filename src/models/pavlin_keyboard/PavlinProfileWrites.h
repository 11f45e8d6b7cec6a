#pragma once

#include "keyboard/TurnQueue.h"
#include "models/pavlin_keyboard/PavlinKeyboardChannel.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class DeviceHub;

// The profile page's writes to a Pavlin keyboard (the one connected when
// each is asked for, wherever the carousel turns before it goes), held by the
// device hub so that each runs to its end whatever becomes of the page
// that asked: the whole configuration block (a profile applied, created or
// cleared), the profile's name field (0xA4), and the custom light area's
// erase (0x0D) followed by its theme (0x0E).
//
// The writes go out one after another over one channel, in the order
// asked, each once it has its turn on the keyboard's answer slots
// (PavlinAnswerTurn), shared with the macro operations (a TurnQueue).
// Each ends exactly once: the keyboard's acknowledgement, an error reply, its removal or the channel's time-out. `taken` (the store's side
// of a write) runs on the acknowledgement whether or not the page is still
// there; the page hears the end through `done` while it lives (`context`),
// and a failure whose page went is told on the page shown. When the hub
// ends, the write out and those waiting end failed, their pages told.
// GUI thread only.
class PavlinProfileWrites : public QObject
{
    Q_OBJECT
public:
    using Done = std::function<void(bool ok, const QString &error)>;

    // The writes of `hub` (made on first use, a child of it); null without a hub.
    static PavlinProfileWrites *of(DeviceHub *hub);

    // A write is out or waiting.
    bool isRunning() const { return m_queue.isBusy(); }

    // `block` (at most 1532 bytes) from offset 0, `delayMs` after its turn
    // comes. False (nothing queued) without a keyboard or for a longer block.
    bool writeBlock(const QByteArray &block, int delayMs, QObject *context, Done done,
                    std::function<void()> taken = {});
    // One packet, answered by its acknowledgement.
    bool writePacket(const QByteArray &packet, QObject *context, Done done, std::function<void()> taken = {});
    // The light area's erase, then `theme` (the light area's bytes), on
    // `keyboard` (a write's follow-up names the keyboard written; none: the
    // one connected as it is asked for).
    bool writeLightArea(const QByteArray &erase, const QByteArray &theme, QObject *context, Done done,
                        const KeyboardTarget &keyboard = {});

    // The text a failure told without its page starts with.
    static QString writeFailedText() { return QStringLiteral("配置写入失败"); }

signals:
    // A write ended (after its page, or the page shown, heard of it).
    void ended();

private:
    using Operation = std::function<void(PavlinKeyboardChannel &channel, const KeyboardTarget &keyboard, Done done)>;
    explicit PavlinProfileWrites(DeviceHub *hub);
    bool enqueue(Operation operation, QObject *context, Done done, std::function<void()> taken,
                 const KeyboardTarget &to = {});
    void settle(bool ok, const QString &error, const std::function<void()> &taken);

    QPointer<DeviceHub> m_hub;
    PavlinKeyboardChannel m_channel;
    std::optional<quint64> m_delay;
    // Last: it ends first, telling the pages while the channel is there.
    TurnQueue m_queue;
};
