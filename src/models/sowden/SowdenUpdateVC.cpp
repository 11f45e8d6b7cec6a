/*
 * Builds a firmware page that shows the device and can parse firmware files, with a fixed text
 * where the version would stand.
 */
#include "models/sowden/SowdenUpdateVC.h"

#include "device/SDeviceType.h"
#include "kit/PageFactory.h"
#include "platform/Localizer.h"

UnavailableUpdatePage::UnavailableUpdatePage(QList<DeviceType> kinds, QWidget *parent)
    : LegacyReceiverUpdatePage(parent), m_kinds(std::move(kinds))
{
}

ImgStatusName UnavailableUpdatePage::devicePictures(DeviceType kind) const
{
    // The one picture fills all three places of the result.
    const QString img = SDeviceType::imageNameFor(kind, 0);
    return {img, img, img};
}

std::expected<QList<FirmwareModel>, FirmwareParseError> UnavailableUpdatePage::splitFile(const QByteArray &file) const
{
    return parseFirmwareSegments(file);
}

SowdenUpdateVC::SowdenUpdateVC(QWidget *parent) : UnavailableUpdatePage({DeviceType::S_Sowden}, parent)
{
    detailLb->setText(L(noVersionKey()));
}

void SowdenUpdateVC::refreshUI()
{
    UnavailableUpdatePage::refreshUI();
    // Set after the base class's refresh, so this text stands whatever that refresh put in the
    // label.
    detailLb->setText(L(noVersionKey()));
}

void SowdenUpdateVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("SowdenUpdateVC"), [] { return new SowdenUpdateVC; });
}
