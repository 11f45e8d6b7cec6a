/*
 * Formats a firmware version for display, with or without the localised prefix, and turns raw
 * bytes into version and device-information records, giving an empty optional where they do not
 * decode.
 */
#include "device/DevVersion.h"

#include "platform/Localizer.h"

QString DevVersion::shortText() const
{
    // A mainVersion of 250 gives "V2.50" and 5 gives "V0.05".
    QString text = QStringLiteral("V") + QString::asprintf("%.2f", mainVersion / 100.0);
    if (betaVersion != 0)
        text += QStringLiteral(" beta ") + QString::number(betaVersion);
    return text;
}

QString DevVersion::versionText() const
{
    return L(QStringLiteral("当前固件版本")) + shortText();
}

std::optional<DevVersion> readDevVersion(QByteArrayView bytes)
{
    if (const auto v = DevVersion::fromBytes(bytes))
        return *v;
    return std::nullopt;
}

std::optional<PlinketProDeviceInfo> parseDeviceInfoBlock(QByteArrayView bytes)
{
    if (const auto info = PlinketProDeviceInfo::fromBytes(bytes))
        return *info;
    return std::nullopt;
}
