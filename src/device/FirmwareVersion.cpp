#include "device/FirmwareVersion.h"

#include "platform/Localizer.h"

std::optional<FirmwareVersion> parseFirmwareVersion(QByteArrayView reply)
{
    if (const auto v = FirmwareVersion::fromBytes(reply))
        return *v;
    return std::nullopt;
}

QString firmwareVersionText(const FirmwareVersion &version)
{
    // Hundredths as a two-decimal number, done in integers so 123 is "1.23".
    QString text = L(QString::fromUtf8("当前固件版本")) + QLatin1Char('V')
        + QStringLiteral("%1.%2").arg(version.version / 100).arg(version.version % 100, 2, 10, QLatin1Char('0'));
    if (version.beta != 0)
        text += QStringLiteral(" beta %1").arg(version.beta);
    return text;
}
