#include "models/legacy_receivers/RRRRRRVC.h"

#include "models/legacy_receivers/CorvatReceiverFraming.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "kit/Hud.h"
#include "kit/OverlayHost.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

RRRRRRVC::RRRRRRVC(QWidget *parent) : LegacyReceiverUpdatePage(parent)
{
    m_engine.setFraming(std::make_shared<CorvatReceiverFraming>());
    m_engine.setPolicy(CorvatReceiverFraming::policy());
    m_engine.progressCallback = [](double fraction) { postProgress(fraction); };
}

RRRRRRVC::~RRRRRRVC() = default;

QString RRRRRRVC::pageTitle(DeviceType) const
{
    return L(QStringLiteral("Corvat无线手柄接收器"));
}

void RRRRRRVC::installHandlers()
{
    LegacyReceiverUpdatePage::installHandlers();
    installDeviceReplyHandlers();
    // The receiver back under a new id after its restart is the page's
    // again at once.
    followDeviceArrivals();
}

void RRRRRRVC::queryVersion()
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || !hub->connectedGamepadDevice || currentGDevice.device != DeviceType::CorvatReceiver)
        return;
    askVersion(ControllerAsk::commandRequest(rawValue(GamepadCustomCommand::customGetVersionCmd)));
}

void RRRRRRVC::showVersion(const DevVersion &version)
{
    detailLb->setText(versionLabel(version));
}

std::expected<QList<FirmwareModel>, FirmwareParseError> RRRRRRVC::splitFile(const QByteArray &file) const
{
    // Only the first segment; the rest of the file is not read.
    const auto header = firmwareHeaderAt(file, 0);
    if (!header) {
        FirmwareParseError e;
        e.kind = FirmwareParseError::Kind::insufficientData;
        e.required = FIRMWARE_HEADER_T::size;
        e.available = file.size();
        return std::unexpected(e);
    }
    const qint64 end = qint64(FIRMWARE_HEADER_T::size) + qint64(header->desLen);
    if (end > file.size()) {
        FirmwareParseError e;
        e.kind = FirmwareParseError::Kind::segmentOutOfBounds;
        e.end = end;
        e.fileLength = file.size();
        return std::unexpected(e);
    }
    FirmwareModel segment;
    segment.header = header;
    segment.bytes = file.mid(FIRMWARE_HEADER_T::size, header->desLen);
    return QList<FirmwareModel>{segment};
}

void RRRRRRVC::handleBootReply(int command, quint16 value, const QByteArray &payload)
{
    switch (command) {
    case 8: debugLog() << QStringLiteral("PID成功"); break;
    case 0xC3: debugLog() << QStringLiteral("crc = %1").arg(value); break;
    case 4: debugLog() << QStringLiteral("擦成功，开始写"); break;
    case 3: debugLog() << QStringLiteral("固件写成功,继续"); break;
    case 0xC4: debugLog() << QStringLiteral("保存完成"); break;
    case 0x21: debugLog() << QStringLiteral("获取版本成功"); break;
    default: break;
    }
    // The link reads the replies itself, stamped with their own offsets.
    Q_UNUSED(payload);
}

void RRRRRRVC::startWriter()
{
    // Written to the receiver the update was asked for (the page's own at
    // the click), whichever device the hub addresses by now.
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<GamepadDevice> receiver = updateController();
    if (!hub || !receiver || currentGDevice.device != DeviceType::CorvatReceiver)
        return finishUpdate(false, BlockFirmwareEngine::deviceLostText());
    // A fresh link per run, bound to that receiver.
    m_engine.setLink(nullptr);
    m_link = std::make_unique<HubBootLink>(hub, receiver);
    m_engine.setLink(m_link.get());
    m_engine.firmwareArray = firmwareArray;
    QPointer<RRRRRRVC> self(this);
    const std::weak_ptr<GamepadDevice> written = receiver;
    m_engine.startUpdate([self, written](bool success, const QString &message) {
        if (!self)
            return;
        if (success) {
            // The receiver restarts; then its configuration is read, from
            // that receiver (or from it back under a new id), never from a
            // device shown meanwhile.
            Scheduler::instance()->schedule(configReadDelayMs, [self, written] {
                DeviceHub *hub = DeviceHub::shared();
                if (!self || !hub)
                    return;
                std::shared_ptr<GamepadDevice> device = written.lock();
                if (!device || device->isRemoved()) {
                    const std::optional<AllDeviceModel> back = self->entryOfKind(DeviceType::CorvatReceiver);
                    device = back ? hub->entryObjectAs<GamepadDevice>(back->connectedLundenDevice.data()) : nullptr;
                }
                if (!device || device->isRemoved())
                    return;
                GamepadHeader header;
                header.cmd = configReadCommand;
                device->sendCustomRequest(header, {});
            }, self);
        }
        self->finishUpdate(success, message);
    });
}
