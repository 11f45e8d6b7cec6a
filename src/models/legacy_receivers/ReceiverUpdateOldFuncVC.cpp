/*
 * Serves the update page by picking, from the kind of device shown, who answers the version query
 * and who writes the file. ObrinExtense goes through the shared ObrinUpdateManager, the other
 * written kinds through the hub's ReceiverManager and a ReceiverFirmwareUpdate owned by the page.
 * Both writers report byte counts to reportWrittenBytes and end in finishUpdate. Callbacks handed
 * to other objects hold a QPointer, since they can be called after the page has gone.
 */
#include "models/legacy_receivers/ReceiverUpdateOldFuncVC.h"

#include "models/legacy_receivers/ObrinUpdateManager.h"
#include "update/ReceiverFirmwareUpdate.h"

#include "device/GamepadDevice.h"
#include "device/GamepadHeader.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/ReceiverManager.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

namespace {

const QString kSuccess = QStringLiteral("固件升级成功");
const QString kFailure = QStringLiteral("固件升级失败");
const QString kNoDevice = QStringLiteral("设备已断开");

} // namespace

ReceiverUpdateOldFuncVC::ReceiverUpdateOldFuncVC(QWidget *parent) : LegacyReceiverUpdatePage(parent)
{
    KSaveKeyData::shared().isUpdateStatus = false;
}

ReceiverUpdateOldFuncVC::~ReceiverUpdateOldFuncVC()
{
    // Members are destroyed after this body but before QObject drops connections, so the watch is
    // cut here; otherwise a finish signal from the dying writer would reach a half-destroyed page.
    dropWriterWatch();
    ObrinUpdateManager::shared().onProgress = nullptr;
    ObrinUpdateManager::shared().onCompleted = nullptr;
}

bool ReceiverUpdateOldFuncVC::servesDeviceKind(DeviceType kind)
{
    using T = DeviceType;
    switch (kind) {
    case T::ObrinExtense:
    case T::ObrinReceiver:
    case T::OmbrelReceiver:
    case T::Merrow:
    case T::MerrowXbox:
    case T::S_WendleBleAdapter:
    case T::S_WendleBleAdapterBoot:
        return true;
    default:
        return false;
    }
}

void ReceiverUpdateOldFuncVC::queryVersion()
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || !servesKind(currentGDevice.device))
        return;
    QPointer<ReceiverUpdateOldFuncVC> self(this);
    const auto showVersion = [self](const QString &version, const QString &beta) {
        if (self)
            self->showReceiverVersion(version, beta);
    };
    const std::shared_ptr<GamepadDevice> device = hub->connectedGamepadDevice;
    if (currentGDevice.device == DeviceType::ObrinExtense) {
        // Set before the query is sent, so that an immediate answer finds it. Without a device
        // nothing is sent.
        ObrinUpdateManager::shared().receiverVersionCallback = showVersion;
        if (device)
            device->send(ObrinUpdateManager::versionQuery(), false, true);
        return;
    }
    ReceiverManager &receiver = hub->receiverManager();
    const auto controller = hub->entryObjectAs<GamepadDevice>(currentGDevice.connectedLundenDevice.data());
    // An entry with no live object gives an empty name and takes the plain getVersion path below.
    const QString name = controller ? controller->deviceInfo().productName : QString();
    // Asked of the receiver shown now, in its turn on that receiver's line.
    if (name == QLatin1String("Kestrune") || name == QLatin1String("BOOT")) {
        receiver.readGamepadInfo(device, [self] {
            if (self)
                self->showBootInfoVersion(true);
        });
        return;
    }
    receiver.getVersion(device, showVersion);
}

void ReceiverUpdateOldFuncVC::showBootInfoVersion(bool ok)
{
    DeviceHub *hub = DeviceHub::shared();
    if (!ok || !hub)
        return;
    // The version counts hundredths: 150 becomes 1.50 and is shown as V1.50.
    const double version = hub->receiverManager().gamepadInfo.version / 100.0;
    detailLb->setText(L(QStringLiteral("当前固件版本")) + QStringLiteral("V") + QString::asprintf("%.2f", version));
}

std::expected<QList<FirmwareModel>, FirmwareParseError> ReceiverUpdateOldFuncVC::splitFile(const QByteArray &file) const
{
    auto segments = parseFirmwareSegments(file);
    // Only shrinks: five segments become the first three, two stay two, and a parse error is
    // returned unchanged.
    if (segments && segments->size() > 3)
        segments->resize(3);
    return segments;
}

std::optional<QString> ReceiverUpdateOldFuncVC::updateUnavailable() const
{
    if (currentGDevice.device == DeviceType::ObrinExtense && !ObrinUpdateManager::shared().protocol)
        return ObrinUpdateManager::unavailableText();
    return std::nullopt;
}

bool ReceiverUpdateOldFuncVC::showsGuideInstead()
{
    if (currentGDevice.device != DeviceType::S_WendleBleAdapter)
        return false;
    // With no factory, or one that returns null, the result is still true, so this kind is never
    // reported as one to write.
    if (wendleGuideFactory) {
        if (QWidget *guide = wendleGuideFactory(this)) {
            guide->setParent(this);
            guide->setGeometry(rect());
            // setParent hides a widget, so it has to be shown again afterwards.
            guide->show();
            guide->raise();
        }
    }
    return true;
}

void ReceiverUpdateOldFuncVC::reportWrittenBytes(qint64 written)
{
    // Guards the division while no size is known. The size includes segment headers: images of 300
    // and 120 bytes with two 28-byte headers end at 420/476, about 0.88, not 1.
    if (totalCount > 0)
        postProgress(double(written) / double(totalCount));
}

void ReceiverUpdateOldFuncVC::dropWriterWatch()
{
    for (const auto &c : std::as_const(m_writerWatch))
        disconnect(c);
    m_writerWatch.clear();
}

void ReceiverUpdateOldFuncVC::startWriter()
{
    QPointer<ReceiverUpdateOldFuncVC> self(this);
    if (currentGDevice.device == DeviceType::ObrinExtense) {
        ObrinUpdateManager &obrin = ObrinUpdateManager::shared();
        // Tested before the callbacks are replaced, so a refused start leaves those of the running
        // update in place.
        if (obrin.isUpdating())
            return finishUpdate(false, kFailure);
        obrin.onProgress = [self](int written) {
            if (self)
                self->reportWrittenBytes(written);
        };
        obrin.onCompleted = [self](bool ok, const QString &message) {
            debugLog() << QStringLiteral("升级完成") << ok << message;
            if (self)
                self->finishUpdate(ok, ok ? kSuccess : message.isEmpty() ? kFailure : message);
        };
        // Only the first segment is handed over, so firmwareArray must not be empty here.
        obrin.startUpdate(firmwareArray.first());
        return;
    }
    // Written to the receiver the update was asked for (the page's own at
    // the click), framed for its entry's kind, whichever device the hub
    // addresses by now.
    DeviceHub *hub = DeviceHub::shared();
    const std::shared_ptr<GamepadDevice> receiver = updateController();
    if (!hub || !receiver)
        return finishUpdate(false, kNoDevice);
    // Must come before the assignment below, which destroys the previous writer.
    if (m_receiverUpdate && m_receiverUpdate->isRunning())
        return finishUpdate(false, kFailure);
    dropWriterWatch();
    m_receiverUpdate = std::make_unique<ReceiverFirmwareUpdate>(hub);
    m_receiverUpdate->images = firmwareArray;
    m_receiverUpdate->progress = [self](quint64 written) {
        if (self)
            self->reportWrittenBytes(qint64(written));
    };
    // Connected before start, so an end signalled from within start is not missed. The handler
    // drops the watch first, so one run ends the page's update once.
    m_writerWatch.append(connect(m_receiverUpdate.get(), &ReceiverFirmwareUpdate::finished, this,
                                 [this](bool success, const QString &reason) {
                                     dropWriterWatch();
                                     if (!success)
                                         debugLog() << "Receiver update failed:" << reason;
                                     // A file for another model says so; other failures say
                                     // the update failed.
                                     finishUpdate(success, success ? kSuccess
                                                          : reason == BlockFirmwareEngine::otherModelText() ? reason
                                                                                                            : kFailure);
                                 }));
    m_receiverUpdate->start(currentGDevice.device, receiver);
}
