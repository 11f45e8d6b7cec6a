#include "models/orlet/OrletRecords.h"

#include "device/ByteWriter.h"
#include "platform/AppConfig.h"

namespace Orlet {

namespace {

QByteArray joyPacket(const char *prefixHex, const QByteArray &payload)
{
    return QByteArray::fromHex(prefixHex) + payload;
}

} // namespace

QByteArray joyFirstHeader(const QByteArray &header28) { return joyPacket("230016 1F00011C00", header28); }
QByteArray joySecondHeader(const QByteArray &header28) { return joyPacket("05001D0100001C00", header28); }

QByteArray joyData(const QByteArray &chunk)
{
    QByteArray p = QByteArray::fromHex("2700162300000000");
    p[6] = char(chunk.size());
    return p + chunk;
}

QByteArray joyCheck(const QByteArray &identity12) { return joyPacket("1300160F00060C00", identity12); }
QByteArray joyCompletion(const QByteArray &identity12) { return joyPacket("0500160100020C00", identity12); }

QByteArray joyIdentity(const std::array<quint32, 3> &serial)
{
    const QList<quint32> keys = AppConfig::joystickIdentityKeys();
    ByteWriter w(12);
    for (quint32 word : serial)
        w.u32(keys.isEmpty() ? word : word ^ keys.at(qsizetype(word % quint32(keys.size()))));
    return w.result();
}

} // namespace Orlet
