#pragma once

#include "update/BlockFirmwareLink.h"

#include <QByteArray>
#include <QPointer>

class HidBackend;

// The block firmware link of the controller family: each packet goes out as
// one output report of `reportSize` bytes (report id included) made of the
// prefix (report id 0x81 and packet kind 0x05 for a controller in
// application mode), the packet and zeros. Replies are input reports whose
// 16-byte header starts at byte 2 and whose payload starts at byte 18. A
// reply whose status (the reply header's command field) is not `okStatus`
// reports a refused command.
class GamepadBootLink : public BlockFirmwareLink
{
    Q_OBJECT
public:
    static constexpr int replyHeaderOffset = 2;
    static constexpr int replyPayloadOffset = 18;

    // The reply header's command field holds the reply's status.
    static constexpr quint16 okStatus = 4;

    GamepadBootLink(HidBackend *backend, qint32 deviceId, QByteArray prefix = QByteArray("\x81\x05", 2),
                    int reportSize = 64, QObject *parent = nullptr);

    bool sendPacket(const QByteArray &packet) override;
    qint32 deviceId() const { return m_deviceId; }

private:
    void onInput(qint32 id, const QByteArray &data);

    QPointer<HidBackend> m_backend;
    qint32 m_deviceId;
    QByteArray m_prefix;
    int m_reportSize;
};
