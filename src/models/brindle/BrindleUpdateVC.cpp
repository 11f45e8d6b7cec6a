#include "models/brindle/BrindleUpdateVC.h"

#include "models/brindle/BrindleDataManager.h"
#include "models/brindle/BrindleFirmwareUpdate.h"
#include "models/trevel/KeyBoardTrevelUpdateVC.h"

#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/ReceiverManager.h"
#include "device/SDeviceType.h"
#include "kit/PageFactory.h"
#include "platform/Logging.h"
#include "update/ErrorLogManager.h"

BlockTransportUpdatePage::BlockTransportUpdatePage(HidRequestTransport *transport, QList<DeviceType> kinds,
                                                   QWidget *parent)
    : LegacyReceiverUpdatePage(parent), m_transport(transport), m_kinds(std::move(kinds))
{
    logsUpdateSteps = true;
}

BlockTransportUpdatePage::~BlockTransportUpdatePage()
{
    // A run cut short by the page going tells nothing to the half-gone page.
    if (m_writer)
        m_writer->disconnect(this);
    if (m_versionTicket)
        m_transport->drop(m_versionTicket);
}

int BlockTransportUpdatePage::firmwareTypeFor(DeviceType kind)
{
    switch (kind) {
    case DeviceType::S_BrindleReceiverBoot: return rawValue(DeviceType::S_BrindleReceiver);
    case DeviceType::S_BrindleBoot: return rawValue(DeviceType::S_Brindle);
    case DeviceType::S_QuessaProBoot: return rawValue(DeviceType::S_QuessaPro);
    default: return rawValue(kind);
    }
}

ImgStatusName BlockTransportUpdatePage::devicePictures(DeviceType kind) const
{
    const QString img = SDeviceType::imageNameFor(kind, 0);
    return {img, img, img};
}

QByteArray BlockTransportUpdatePage::versionQuery()
{
    GamepadHeader h;
    h.cmd = 0xC0;
    return h.toBytes();
}

std::optional<QString> BlockTransportUpdatePage::versionLine(const QByteArray &payload)
{
    if (payload.size() < GAMEAPD_INFO_T::size)
        return std::nullopt;
    return KeyBoardTrevelUpdateVC::versionText(payload);
}

void BlockTransportUpdatePage::queryVersion()
{
    detailLb->clear();
    if (m_versionTicket)
        m_transport->drop(std::exchange(m_versionTicket, 0));
    QPointer<BlockTransportUpdatePage> self(this);
    // Asked of the page's own device, whichever card is shown when it goes.
    m_versionTicket = m_transport->sendTo(servedController(), versionQuery(), 0, true,
                                          [self](const HidRequestTransport::Result &r) {
        if (!self)
            return;
        self->m_versionTicket = 0;
        if (!r) {
            debugLog() << "Version query ended:" << r.error();
            return;
        }
        if (const auto text = versionLine(*r))
            self->detailLb->setText(*text);
    });
}

std::expected<QList<FirmwareModel>, FirmwareParseError> BlockTransportUpdatePage::splitFile(const QByteArray &file) const
{
    auto segments = parseFirmwareSegments(file);
    if (!segments)
        ErrorLogManager::shared().log(QStringLiteral("固件解析失败"));
    return segments;
}

DeviceHub *BlockTransportUpdatePage::controllerHub() const { return m_transport->hub(); }

void BlockTransportUpdatePage::startWriter()
{
    // Written to the controller the page served when the update was asked
    // for, whichever the hub addresses or shows by now.
    DeviceHub *hub = controllerHub();
    const std::shared_ptr<GamepadDevice> controller = updateController();
    if (!hub || !controller || !servesKind(hub->kindOf(controller->deviceId())))
        return finishUpdate(false, BlockFirmwareEngine::deviceLostText());
    if (!m_writer || !m_writer->isRunning()) {
        m_writer = std::make_unique<BrindleFirmwareUpdate>(m_transport);
        connect(m_writer.get(), &BrindleFirmwareUpdate::progressChanged, this,
                [](double fraction) { postProgress(fraction); });
        connect(m_writer.get(), &BrindleFirmwareUpdate::finished, this, [this](bool success, const QString &message) {
            finishUpdate(success, success ? BlockFirmwareEngine::successText() : message);
        });
    }
    m_writer->start(firmwareArray, controller);
}

// --- Brindle ------------------------------------------------------------------------------

BrindleUpdateVC::BrindleUpdateVC(HidRequestTransport *transport, QWidget *parent)
    : BlockTransportUpdatePage(transport ? transport : &BrindleDataManager::shared(), kinds(), parent)
{
}

QList<DeviceType> BrindleUpdateVC::kinds()
{
    return {DeviceType::S_BrindleReceiver, DeviceType::S_BrindleReceiverBoot, DeviceType::S_Brindle,
            DeviceType::S_BrindleBoot};
}

void BrindleUpdateVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("BrindleUpdateVC"), [] { return new BrindleUpdateVC; });
}
