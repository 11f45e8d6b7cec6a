#include "device/HIDDeviceCatalog.h"

#include "platform/AppConfig.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

namespace {

QByteArray packaged(const char *name)
{
    QFile f(QStringLiteral(":/packaging/") + QLatin1String(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    return f.readAll();
}

} // namespace

// The software centres offer Tallowin for the devices its AppStream entry
// names: every device of the maker's that a release build serves, and only
// those (the Nintendo ids belong to another maker's products too).
TEST(Packaging, MetainfoNamesEveryDeviceTheReleaseServes)
{
    QSet<QString> listed;
    QXmlStreamReader xml(packaged("metainfo.xml"));
    while (!xml.atEnd())
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1String("modalias"))
            listed.insert(xml.readElementText());
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();

    const auto hex = [](quint16 id) { return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper(); };
    QSet<QString> served;
    for (const HidMatch &m : HIDDeviceCatalog::monitorMatchingList(false))
        if (m.vendorId == AppConfig::makerVendorId())
            served.insert(QStringLiteral("usb:v%1p%2d*").arg(hex(m.vendorId), hex(m.productId)));
    ASSERT_FALSE(served.isEmpty());
    for (const QString &m : served)
        EXPECT_TRUE(listed.contains(m)) << "not in the metainfo: " << m.toStdString();
    for (const QString &m : listed)
        EXPECT_TRUE(served.contains(m)) << "not served: " << m.toStdString();
}

// The udev rule opens the maker's devices to the user at the seat.
TEST(Packaging, UdevRuleNamesTheMakersVendorId)
{
    const QString rule = QString::fromUtf8(packaged("70-tallowin.rules"));
    const QString vendor = QStringLiteral("%1").arg(AppConfig::makerVendorId(), 4, 16, QLatin1Char('0'));
    EXPECT_TRUE(rule.contains(QStringLiteral("ATTRS{idVendor}==\"%1\"").arg(vendor)));
    EXPECT_TRUE(rule.contains(QStringLiteral("KERNELS==\"*:%1:*\"").arg(vendor.toUpper())));
    EXPECT_FALSE(rule.contains(QRegularExpression(QStringLiteral("MODE=\"0?666\""))));
}
