/*
 * Decodes version records from device bytes and formats them for display. The parsers check the
 * length first and then read field after field, so the order of the reads is the layout of the
 * record.
 */
#include "update/DevVersion.h"

#include "device/ByteReader.h"
#include "platform/Localizer.h"

namespace {
DevVersion readVersion(ByteReader &r)
{
    DevVersion v;
    v.mainVersion = r.u16();
    v.betaVersion = r.u16();
    v.reversion = r.u16();
    return v;
}
} // namespace

QString DevVersion::shortText() const
{
    // Two decimals are kept, so 5 gives "V0.05" and 110 gives "V1.10".
    QString text = QStringLiteral("V") + QString::asprintf("%.2f", mainVersion / 100.0);
    if (betaVersion != 0)
        text += QStringLiteral(" beta ") + QString::number(betaVersion);
    return text;
}

QString DevVersion::versionText() const
{
    return L(QStringLiteral("当前固件版本")) + shortText();
}

std::optional<DevVersion> readDevVersion(const QByteArray &bytes)
{
    if (bytes.size() < DevVersion::size)
        return std::nullopt;
    ByteReader r(bytes);
    return readVersion(r);
}

std::optional<PlinketProDeviceInfo> parseDeviceInfoBlock(const QByteArray &bytes)
{
    if (bytes.size() < PlinketProDeviceInfo::size)
        return std::nullopt;
    ByteReader r(QByteArrayView(bytes).first(PlinketProDeviceInfo::size));
    PlinketProDeviceInfo info;
    // The reads add up to the block's size: three versions of 6 bytes, 1 + 3 bytes of lighting and
    // a u32 make 26.
    info.controller = readVersion(r);
    info.second = readVersion(r);
    info.receiver = readVersion(r);
    info.lighting.lightmode = r.u8();
    for (quint8 &c : info.lighting.color)
        c = r.u8();
    info.lighting.product_id = r.u32();
    if (!r.ok())
        return std::nullopt;
    return info;
}
