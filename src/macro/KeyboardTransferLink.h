#pragma once

#include "device/ConfigTransferLink.h"
#include "device/KeyboardTarget.h"

#include <QPointer>
#include <memory>

class DeviceHub;
class PavlinKBDevice;

// The chunked transfer over one Pavlin keyboard (the one it is made for): each
// request is one keyboard command report, answered by the keyboard's
// confirmation, which reaches the hub's slot for it: the 4 KB erase
// (Open) its erase slot, a flash write (Write) its flash-write slot, the
// key assignment (Save: A3 with key, mapping and type) its key-assignment
// slot. Reads are not offered. The device's removal or an error reply
// fails the pending request; a keyboard that does not
// answer is left to the transfer's own time-out. When the transfer ends the
// slots this link filled are emptied again (one another requester filled
// since is left alone).
class KeyboardTransferLink : public ConfigTransferLink
{
    Q_OBJECT
public:
    // Keyboard command codes of the requests.
    static constexpr quint8 WRITE_DATA = 0x01;
    static constexpr quint8 ERASE_4K = 0x05;
    static constexpr quint8 WRITE_FLASH = 0x06;
    static constexpr quint8 WRITE_MACRO_DATA = 0xA3;

    KeyboardTransferLink(DeviceHub *hub, const KeyboardTarget &keyboard, QObject *parent = nullptr);
    ~KeyboardTransferLink() override;

    bool hasDevice() const;
    qint32 deviceId() const { return m_deviceId; }
    // Open: the sector's offset (4 bytes); Write: the keyboard header and
    // the piece; Save: the key-assignment packet.
    bool send(Request kind, const QByteArray &packet) override;
    void release() override;

    static QString deviceLostText() { return QStringLiteral("设备已断开"); }
    static QString errorReplyText() { return QStringLiteral("键盘返回错误"); }

private:
    struct Answer;
    struct Refusal;
    void onAnswer(quint64 generation);
    void onRefused(quint64 generation, const QByteArray &report);
    // Whether the report being dispatched is the keyboard's this link writes to.
    bool fromOwnKeyboard() const;
    void removeHandlers();

    QPointer<DeviceHub> m_hub;
    std::weak_ptr<PavlinKBDevice> m_device;
    qint32 m_deviceId = -1;
    quint64 m_generation = 0;
    bool m_waiting = false;
    quint8 m_pendingCmd = 0; // the keyboard command awaiting its answer
};
