#pragma once

#include "device/ChunkedTransfer.h"
#include "device/ConfigTransferLink.h"
#include "device/KeyboardTarget.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <memory>
#include <optional>

class DeviceHub;
class PavlinKBDevice;

// One Pavlin keyboard request after another to one keyboard (the one it is
// made for, whatever is shown later): each packet (an 8-byte keyboard header and its payload) goes
// out as the keyboard command it names (0x81 0x04 ...); the pending request
// is answered only by cmd 3 naming that command, failed by an error reply
// (cmd 4) or the keyboard's removal. A key-assignment packet (0xA3 with its
// key, mapping and type) goes out as the keyboard's key-assignment command
// for that key, which also keeps the edited profile in step.
class PavlinCommandLink : public ConfigTransferLink
{
    Q_OBJECT
public:
    PavlinCommandLink(DeviceHub *hub, const KeyboardTarget &keyboard, QObject *parent = nullptr);

    bool send(Request kind, const QByteArray &packet) override;
    void release() override
    {
        m_pending.reset();
        m_readAt.reset();
    }

    qint32 deviceId() const { return m_deviceId; }
    // One input report of the keyboard (fed from the hub's answer slots).
    void handleReport(const QByteArray &report);

    static QString errorReplyText() { return QStringLiteral("键盘返回错误"); }
    static QString deviceLostText() { return QStringLiteral("设备已断开"); }

private:
    void fail(const QString &reason);

    QPointer<DeviceHub> m_hub;
    std::weak_ptr<PavlinKBDevice> m_device;
    qint32 m_deviceId = -1;
    std::optional<quint8> m_pending;
    // Where the read out reads (its answer names it).
    std::optional<quint32> m_readAt;
};

// The Pavlin transfers' one way to the keyboard: the chunked transfer over a
// PavlinCommandLink, with the hub's answer slots fed to the link while a
// transfer runs (and emptied again after it). Each transfer goes to the
// keyboard it is given (taken by the step that asked for it), every packet
// of it, whatever is shown meanwhile. Each transfer ends once: with its data or
// acknowledgement, an error reply, the keyboard's removal or the engine's
// time-out. Without that keyboard, or while a transfer runs, nothing is
// sent and the call returns false. GUI thread only.
class PavlinKeyboardChannel : public QObject
{
    Q_OBJECT
public:
    static constexpr int chunkSize = 54;
    static constexpr int answerTimeoutMs = 3000;

    explicit PavlinKeyboardChannel(DeviceHub *hub, QObject *parent = nullptr);
    ~PavlinKeyboardChannel() override;

    // A keyboard is connected now.
    bool hasKeyboard() const;
    bool isBusy() const { return m_transfer.isBusy(); }

    // Framing of `chunkSize` pieces: reads `readCmd` 00 len 00 offset,
    // writes `writeCmd` 00 len 00 offset + piece (sum 0), each at `base`
    // plus the bytes done; a longer answer keeps only the bytes asked for,
    // a shorter one is continued from the bytes it carried.
    static ChunkedTransferFraming framing(quint8 readCmd, quint8 writeCmd, quint32 base = 0, int chunk = chunkSize);

    bool read(const KeyboardTarget &keyboard, const ChunkedTransferFraming &framing, quint32 length,
              ChunkedTransfer::ReadCompletion done);
    bool write(const KeyboardTarget &keyboard, const ChunkedTransferFraming &framing, const QByteArray &data,
               bool save, ChunkedTransfer::WriteCompletion done);
    // One packet, answered by its acknowledgement.
    bool request(const KeyboardTarget &keyboard, const QByteArray &packet, ChunkedTransfer::WriteCompletion done);

    void cancel() { m_transfer.cancel(); }

private:
    struct Feed;
    KeyboardTarget connected() const;
    bool begin(const KeyboardTarget &keyboard, const ChunkedTransferFraming &framing);
    void installFeeds();
    void removeFeeds();

    QPointer<DeviceHub> m_hub;
    ChunkedTransfer m_transfer;
    std::unique_ptr<PavlinCommandLink> m_link;
    bool m_closing = false;
};
