#include "models/orlet/OrletUpdateVC.h"

#include "models/orlet/OrletFirmwareUpdate.h"
#include "models/orlet/OrletRecords.h"
#include "models/orlet/SOrletJoyDataManager.h"
#include "models/orlet/SOrletManager.h"

#include "device/BootManager.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/GamepadEnums.h"
#include "kit/Hud.h"
#include "kit/KTextButtons.h"
#include "kit/OverlayHost.h"
#include "platform/Localizer.h"
#include "platform/Scheduler.h"

#include <QPointer>

OrletUpdateVC::OrletUpdateVC(QWidget *parent) : LegacyReceiverUpdatePage(parent) {}

OrletUpdateVC::~OrletUpdateVC() = default;

bool OrletUpdateVC::servesDeviceKind(DeviceType kind)
{
    switch (kind) {
    case DeviceType::S_Orlet:
    case DeviceType::S_OrletBoot:
    case DeviceType::S_OrletJoyStick:
    case DeviceType::S_OrletJoyStickBoot:
    case DeviceType::CorvatWirelessBoot: return true;
    default: return false;
    }
}

int OrletUpdateVC::firmwareTypeFor(DeviceType kind)
{
    switch (kind) {
    case DeviceType::S_Orlet:
    case DeviceType::S_OrletBoot: return 78; // a boot loader asks for its controller's firmware
    case DeviceType::S_OrletJoyStick: return 109;
    case DeviceType::S_OrletJoyStickBoot: return 1109;
    case DeviceType::CorvatWirelessBoot: return 1001;
    default: return firmwareType(kind);
    }
}

ImgStatusName OrletUpdateVC::rowPicturesFor(DeviceType kind)
{
    switch (kind) {
    case DeviceType::S_Orlet:
    case DeviceType::S_OrletBoot:
        return {QStringLiteral("Orlet_OutLineNormal"), QStringLiteral("Orlet_OutLine"),
                QStringLiteral("Orlet_OutLineSelection")};
    case DeviceType::S_OrletJoyStick:
    case DeviceType::S_OrletJoyStickBoot:
        return {QStringLiteral("OrletJoyStick 1"), QStringLiteral("OrletJoyStick 1"), QStringLiteral("OrletJoyStick 1")};
    case DeviceType::CorvatWirelessBoot:
        return {QStringLiteral("OrletVost_OutLineNormal"), QStringLiteral("OrletVost_OutLine"),
                QStringLiteral("OrletVost_OutLineSelection")};
    default: return {};
    }
}

void OrletUpdateVC::showVersion(const DevVersion &v)
{
    detailLb->setText(versionLabel(v));
    version = v.mainVersion;
    beta = v.betaVersion & 0xFF;
    pid = v.reversion;
}

void OrletUpdateVC::queryVersion()
{
    detailLb->clear();
    const DeviceType kind = currentGDevice.device;
    const bool dinput = GamepadManager::shared().currentPlatform == GamepadMode::dinputMode;
    QPointer<OrletUpdateVC> self(this);
    const auto answered = [self](bool light) {
        return [self, light](std::optional<QByteArray> bytes) {
            if (self)
                self->versionAnswered(std::move(bytes), light);
        };
    };
    switch (kind) {
    case DeviceType::S_Orlet:
        if (!dinput)
            queryBootVersion(true);
        else if (auto *m = SOrletManager::of())
            m->getVersion(answered(true));
        break;
    case DeviceType::S_OrletBoot:
        pid = Orlet::controllerProductId;
        if (auto *m = SOrletManager::of())
            m->readVersionRecord(answered(true));
        break;
    case DeviceType::S_OrletJoyStick:
        if (!dinput)
            queryBootVersion(false);
        else if (auto *m = SOrletJoyDataManager::of())
            m->getVersion(false, answered(true));
        break;
    case DeviceType::S_OrletJoyStickBoot:
        if (auto *m = SOrletJoyDataManager::of())
            m->getVersion(true, answered(false));
        break;
    default: break;
    }
}

void OrletUpdateVC::queryBootVersion(bool lightAfter)
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub)
        return;
    // The console-style identity query is asked with no kind addressed, so
    // its answer reaches the boot manager; the kind is addressed again when
    // the query ends, answered or not.
    const DeviceType kind = currentGDevice.device;
    KDeviceManager::shared().setConnectedDevice(DeviceType::None);
    QPointer<OrletUpdateVC> self(this);
    QPointer<DeviceHub> bus(hub);
    hub->bootManager().queryBootDevice([self, bus, kind, lightAfter](std::optional<DeviceType> type) {
        KDeviceManager::shared().setConnectedDevice(kind);
        if (!self || !bus)
            return;
        if (type)
            self->showBootManagerVersion(bus->bootManager().Version, bus->bootManager().beta);
        // The player light, also when the query went unanswered.
        if (lightAfter)
            self->sendLightReport();
    });
}

void OrletUpdateVC::showBootManagerVersion(quint16 mainVersion, quint16 betaNumber)
{
    // The boot answer's beta is a whole number, not a byte of a word.
    QString text = L(QStringLiteral("当前固件版本")) + QStringLiteral("V")
                   + QString::asprintf("%.2f", mainVersion / 100.0);
    if (betaNumber != 0)
        text += QStringLiteral(" beta ") + QString::number(betaNumber);
    detailLb->setText(text);
    version = mainVersion;
    beta = betaNumber;
    pid = Orlet::controllerProductId;
}

void OrletUpdateVC::awaitRestart(qint32 updatedId, const QSet<qint32> &beside)
{
    // The controller restarts when its update ends and says nothing: it
    // leaves the bus and comes back under a new id. Once its entry is back
    // the page addresses it and reads the version it now runs; a controller
    // that was beside it when the update began is not it.
    disconnect(m_restartWatch);
    const quint64 watch = ++m_restartWatchRun;
    m_restartWatch = connect(&KDeviceManager::shared(), &KDeviceManager::devicesChanged, this, [this, updatedId, beside] {
        DeviceHub *hub = DeviceHub::shared();
        if (!hub || isUpdating())
            return;
        for (const AllDeviceModel &entry : std::as_const(KDeviceManager::shared().devices)) {
            if (entry.device != DeviceType::S_Orlet && entry.device != DeviceType::S_OrletBoot)
                continue;
            const auto object = hub->entryObjectAs<GamepadDevice>(entry.connectedLundenDevice.data());
            if (!object || object->isRemoved() || object->deviceId() == updatedId
                || beside.contains(object->deviceId()))
                continue;
            disconnect(m_restartWatch);
            ++m_restartWatchRun;
            // The page serves it from now on, not whichever controller the
            // hub addresses by then.
            currentGDevice = entry;
            KDeviceManager::shared().setConnectedDevice(entry.device);
            refreshCurrentDevice();
            return;
        }
    });
    // A controller that does not come back leaves the page as it is.
    QPointer<OrletUpdateVC> self(this);
    Scheduler::instance()->schedule(restartWaitMs, [self, watch] {
        if (self && watch == self->m_restartWatchRun) {
            disconnect(self->m_restartWatch);
            ++self->m_restartWatchRun;
        }
    }, this);
}

void OrletUpdateVC::versionAnswered(std::optional<QByteArray> bytes, bool lightAfter)
{
    if (bytes)
        if (const auto v = readDevVersion(*bytes))
            showVersion(*v);
    // The player light, also when no version could be read.
    if (lightAfter)
        sendLightReport();
}

void OrletUpdateVC::installHandlers()
{
    LegacyReceiverUpdatePage::installHandlers();
    QPointer<OrletUpdateVC> page(this);
    updateBtn->clickHandle = [page] {
        if (!page)
            return;
        if (!page->isUpdating() && page->isAlreadyInstalled()) {
            Hud::shared()->showToast(L(QStringLiteral("已是最新版本")), topContentView());
            return;
        }
        page->startUpdate();
    };
    // The player light is set again a moment after the page appears.
    QPointer<OrletUpdateVC> self(this);
    Scheduler::instance()->schedule(lightReportDelayMs, [self] {
        if (self && self->isCurrent)
            self->sendLightReport();
    }, this);
}

bool OrletUpdateVC::isAlreadyInstalled() const
{
    for (const FirmwareListModel &entry : datas)
        if (entry.isSelect)
            return qRound(entry.fileVersionNumber() * 100) == version && entry.beta == beta;
    return false;
}

void OrletUpdateVC::sendLightReport()
{
    // To the controller the page serves (its entry's, else the one the
    // hub addressed as the page opened), also when the light follows a
    // query or a pause.
    DeviceHub *hub = DeviceHub::shared();
    if (!hub)
        return;
    auto d = currentGDevice.connectedLundenDevice
                 ? hub->entryObjectAs<GamepadDevice>(currentGDevice.connectedLundenDevice.data())
                 : hub->connectedGamepadDevice;
    if (!d || d->isRemoved())
        return;
    d->cancelPendingRequest();
    d->sendShortReport(QByteArray::fromHex("010C00000000000000003001"), false, false);
}

std::expected<QList<FirmwareModel>, FirmwareParseError> OrletUpdateVC::splitFile(const QByteArray &file) const
{
    auto segments = OrletFirmwareUpdate::splitFile(file);
    if (segments)
        return *segments;
    FirmwareParseError e;
    e.kind = file.size() < FIRMWARE_HEADER_T::size ? FirmwareParseError::Kind::insufficientData
                                                   : FirmwareParseError::Kind::segmentOutOfBounds;
    e.required = FIRMWARE_HEADER_T::size;
    e.available = file.size();
    e.fileLength = file.size();
    return std::unexpected(e);
}

void OrletUpdateVC::startWriter()
{
    // The update is the page's device's: its kind and its platform as its
    // entry names them, written to the controller the page served when the
    // update was asked for, whichever the hub addresses or shows by now.
    const DeviceType kind = currentGDevice.device;
    if (kind == DeviceType::CorvatWirelessBoot)
        return finishUpdate(false, BlockFirmwareEngine::deviceLostText());
    DeviceHub *hub = hubWithDeviceFor(kind);
    if (!hub)
        return;
    const std::shared_ptr<GamepadDevice> controller = updateController();
    const bool dinput = currentGDevice.platform == GamepadMode::dinputMode;
    // While it is still the one shown, its kind is the one addressed (the
    // kind its reports are read as); another controller shown meanwhile
    // keeps its own.
    if (hub->connectedGamepadDevice == controller)
        KDeviceManager::shared().setConnectedDevice(kind);
    m_writer = std::make_unique<OrletFirmwareUpdate>(hub);
    m_writer->setScheduler(Scheduler::instance());
    connect(m_writer.get(), &OrletFirmwareUpdate::progressChanged, this, [](double f) { postProgress(f); });
    const bool restarts = kind == DeviceType::S_Orlet || kind == DeviceType::S_OrletBoot;
    const qint32 updatedId = controller->deviceId();
    // The devices listed beside it, and those listed while the update runs:
    // none of them is the controller back from its restart.
    m_besideUpdate = besideIds(updatedId);
    disconnect(m_besideWatch);
    m_besideWatch = connect(&KDeviceManager::shared(), &KDeviceManager::devicesChanged, this, [this, updatedId] {
        if (isUpdating())
            m_besideUpdate += besideIds(updatedId);
    });
    connect(m_writer.get(), &OrletFirmwareUpdate::finished, this,
            [this, restarts, updatedId](bool success, const QString &message) {
        disconnect(m_besideWatch);
        const QSet<qint32> beside = m_besideUpdate + besideIds(updatedId);
        finishUpdate(success, message);
        if (success && restarts)
            awaitRestart(updatedId, beside);
    });
    const quint16 productId = pid != 0 ? pid : Orlet::controllerProductId;
    m_writer->start(kind, firmwareArray, productId, dinput, controller);
}

QSet<qint32> OrletUpdateVC::besideIds(qint32 updatedId)
{
    QSet<qint32> beside;
    for (const AllDeviceModel &entry : std::as_const(KDeviceManager::shared().devices))
        if (const qint32 id = DeviceHub::entryDeviceId(entry); id != 0 && id != updatedId)
            beside.insert(id);
    return beside;
}
